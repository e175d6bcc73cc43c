#pragma once

// Wraps a page, tab or sheet so that each visit of it becomes one "screen" usage event. The child is
// shown unchanged. A UsageStatus anywhere inside reports the content's loading flag and result.

#include <QWidget>

#include <memory>
#include <optional>

class Usage;
class UsageScreenHandle;

class UsageScreen : public QWidget {
    Q_OBJECT

public:
    // usage defaults to Usage::instance() and must outlive the wrapper.
    UsageScreen(const QString &name, QWidget *child, QWidget *parent = nullptr, Usage *usage = nullptr);
    ~UsageScreen() override;

    void setName(const QString &name);
    void setSub(const std::optional<QString> &sub);
    // False while, for example, its tab is not selected.
    void setActive(bool active);
    void setLoading(bool loading);
    void setResult(const std::optional<QString> &result);
    // Whether the screen's route is the top one (true at first).
    void setCurrent(bool current);
    // From a UsageStatus inside.
    void report(bool loading, const std::optional<QString> &result);

    // None until the recorder had started at a synchronisation.
    UsageScreenHandle *handle() const { return m_handle.get(); }

private:
    void sync();

    Usage *m_usage;
    QString m_name;
    std::optional<QString> m_sub;
    bool m_active = true;
    bool m_loading = false;
    std::optional<QString> m_result;
    bool m_current = true;
    bool m_reportedLoading = false;
    std::optional<QString> m_reportedResult;
    std::unique_ptr<UsageScreenHandle> m_handle;
};

// Reports its loading flag and result to the nearest enclosing UsageScreen; nothing without one.
class UsageStatus : public QWidget {
    Q_OBJECT

public:
    UsageStatus(bool loading, const std::optional<QString> &result, QWidget *child,
                QWidget *parent = nullptr);

    void setStatus(bool loading, const std::optional<QString> &result);

protected:
    bool event(QEvent *event) override;

private:
    void reportToScreen();

    bool m_loading;
    std::optional<QString> m_result;
};
