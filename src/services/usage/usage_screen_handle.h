#pragma once

// The visit in progress of one screen: how long it was in front, how long its first load took, how
// it ended and where the user came from. One handle per screen wrapper; it follows the recorder's
// foreground, opt-out and wipe signals on its own.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class Usage;

class UsageScreenHandle : public QObject {
    Q_OBJECT

public:
    // An external origin is given to a visit only while younger than this.
    static constexpr qint64 kOriginMaxAgeMs = 10'000;
    // A load reported within this span after the visit began counts from the visit's start.
    static constexpr qint64 kLoadGraceMs = 500;

    struct Visit {
        std::optional<QString> from;
        QDateTime start;
        std::optional<QDateTime> loadStart;
        std::optional<QDateTime> activeSince;
        qint64 activeMs = 0;
        std::optional<qint64> loadMs;
        std::optional<QString> result;

        // Adds the time in front since activeSince; nothing when already paused.
        void pause(const QDateTime &at);
    };

    explicit UsageScreenHandle(Usage &usage);
    ~UsageScreenHandle() override;

    // Ends the visit first when the screen name changes, or the sub-view changes from a value.
    void update(bool active, bool current, bool loading, const QString &name,
                const std::optional<QString> &result, const std::optional<QString> &sub);
    void sync();
    // Records the visit in progress, if any.
    void end();
    // Forgets the visit in progress without recording it.
    void drop();
    // Ends the visit and stops following the recorder; idempotent.
    void dispose();

    const std::optional<Visit> &visit() const { return m_visit; }
    const std::optional<QString> &name() const { return m_name; }

private:
    std::optional<QString> takeOrigin();

    // Cleared by dispose; also safe when the recorder goes first.
    QPointer<Usage> m_usage;
    std::optional<QString> m_name;
    std::optional<QString> m_sub;
    bool m_active = false;
    bool m_current = false;
    bool m_loading = false;
    std::optional<QString> m_result;
    std::optional<Visit> m_visit;
};
