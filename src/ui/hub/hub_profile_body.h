#pragma once

// The body of a profile tab: a loader while the first data of a clan or player arrives, the empty
// message without a saved clan or player, the error message with its recovery actions, or the
// page for the home data inside a pull-to-refresh. In compare mode it waits for both sides and
// shows the comparison. It rebuilds when the tab's stores, the filters or the shown data change,
// and when a load it waits for ends; an error shows only while nothing was shown yet, so a failed
// refresh keeps the page. Every view is wrapped in a UsageStatus (loading / "empty" / "error" /
// "ok").

#include "core/async/shared_task.h"
#include "data/hub/home_data.h"
#include "ui/hub/hub_message.h"
#include "ui/nav/header_inset_aware.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class HomeShellState;
class HubProfileTabState;
class QVBoxLayout;

class HubProfileBody : public QWidget, public HeaderInsetAware {
    Q_OBJECT

public:
    static constexpr qreal kLoaderSize = 64;
    static constexpr int kLoaderLapMs = 2800;

    // The page for one home data.
    using ContentBuilder = std::function<QWidget *(const HomeData &data, QWidget *parent)>;
    // What compare mode needs from the tab: the compare load of a tag, the comparison page for both
    // sides, and the end of compare mode (the compare tag cleared when none is given).
    struct CompareHooks {
        std::function<SharedTask<HomeData>(const QString &tag, bool forceRefresh)> loadCompare;
        std::function<QWidget *(const HomeData &main, const HomeData &other, QWidget *parent)> content;
        std::function<void()> end;
    };
    struct Deps {
        ContentBuilder content;
        CompareHooks compare;
        std::function<void()> onOpenAccounts;
        // The shell whose live flags go off when the clan hub has no clan; may be null.
        HomeShellState *shell = nullptr;
    };

    enum class View { none, loader, empty, error, content, compareLoader, comparison };

    HubProfileBody(HubProfileTabState &state, Deps deps, QWidget *parent = nullptr);
    ~HubProfileBody() override;

    // Rebuilds now; the signals it follows ask for one rebuild on the next turn of the loop.
    void rebuild();
    // While held (the page lies under the live overlay) a rebuild waits; the release runs it.
    void setHeld(bool held);
    bool held() const { return m_held; }
    View view() const { return m_view; }
    // The view shown now, inside its UsageStatus (the Message, the loader, the page…).
    QWidget *shownView() const { return m_inner; }
    const std::optional<HomeData> &compareData() const { return m_compareData; }

    // "Try again": the forced load of the active tag, and in compare mode the compare side too.
    void retry();
    // Leaves compare mode.
    void endCompare();

    Message::Fields emptyMessage() const;
    Message::Fields errorMessage(std::exception_ptr error, bool compare) const;

    void setHeaderInset(int inset) override;
    int headerInset() const { return m_headerInset; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void requestRebuild();
    void present(View view, const QString &key, bool loading, const QString &result,
              const std::function<QWidget *()> &build);
    QWidget *withRefresh(QWidget *content, bool compare);
    void watch(const SharedTask<HomeData> &task);
    static QCoro::Task<void> await(QPointer<HubProfileBody> self, SharedTask<HomeData> task);
    QCoro::Task<void> pullRefresh(bool compare);

    HubProfileTabState &m_state;
    Deps m_deps;
    QVBoxLayout *m_layout;
    QWidget *m_inner = nullptr;
    QWidget *m_wrapper = nullptr;
    View m_view = View::none;
    QString m_key;
    int m_headerInset = 0;
    bool m_rebuildQueued = false;
    quint64 m_shownSerial = 0;
    // The loads whose completion has been handed to the shown data.
    SharedTask<HomeData> m_consumed;
    // Changes whenever the body meets a load other than the last one it met.
    SharedTask<HomeData> m_lastLoad;
    quint64 m_loadSerial = 0;
    SharedTask<HomeData> m_lastCompareLoad;
    quint64 m_compareSerial = 0;
    QList<SharedTask<HomeData>> m_watched;
    std::optional<HomeData> m_compareData;
    bool m_held = false;
    bool m_rebuildHeld = false;
};
