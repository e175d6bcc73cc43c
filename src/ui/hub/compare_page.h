#pragma once

// The compare page of a profile tab: the two identities with the compare actions, the period
// metrics side by side, and the war history of either side. What it shows comes from
// hub_compare; what it does goes to HubProfileTabState and to the hooks of the home page's pieces.
//
//   ┌ AppCard ─────────────────────────────────────────┐   limited column, 20 left and right
//   │ Comparing                                        │   caption, Hub::textDim
//   │ [avatar 44]            x            [avatar 44]  │   A in Hub::accent, B in Hub::info
//   │ A name / subtitle              B name / subtitle │
//   │ 24                                               │
//   │ | Change compared | Change main |     End     |  │   equal slots, each action centred
//   └──────────────────────────────────────────────────┘
//   Period metrics                                 (?)   SectionHeader, metrics guide
//   ┌ AppCard: label ........ A  x  B  [>] ────────────┐   hairline above every row but the first
//   War history                                          SectionHeader
//   [ A name | B name ]                                  HubSegmented on compareSide, then 12
//   ┌ AppCard: 8 war rows, "See history (n)" ──────────┐   or the empty war list
//   24, fan-content disclaimer

#include "data/hub/home_data.h"
#include "services/hub/hub_profile_tab_state.h"
#include "ui/hub/hub_profile_body.h"

#include "ui/band/band_scroll_area.h"
#include "ui/nav/header_inset_aware.h"

#include <functional>

class HubSegmented;
class SavedTagsState;

namespace compare_page {

// Opens the compare selector sheet over the context's window for the tab's store (clans or
// players); resolves with none when the context is gone.
CompareSelectorOpener selectorOpener(QWidget *context, SavedTagsState &store, bool isClan);

// Compare mode for the tab's body: the compared side loads through the state, the comparison is a
// ComparePage with the home page's war rows, war history page and action buttons, and ending it
// goes through the state. openAccounts is the account sheet of the tab's store.
// openDetail: the metric detail of the main side, in duel with the compared one; none leaves the
// metric rows without a chevron.
// reportAction: the comparison report's button for the two sides; none leaves it out.
HubProfileBody::CompareHooks bodyHooks(HubProfileTabState &state, std::function<void()> openAccounts,
                                       std::function<void(const HomeData &main, HubMetric metric)> openDetail = {},
                                       std::function<QWidget *(const HomeData &main, const HomeData &other)>
                                           reportAction = {});

// The compare modules' tiles of two sides, set by the interface that owns their pages; none leaves
// the section out.
using CompareTileSource =
    std::function<QList<QWidget *>(HubProfileTabState &state, const HomeData &main, const HomeData &compared)>;
void setModuleTileSource(CompareTileSource source);

} // namespace compare_page

class ComparePage : public BandScrollArea, public HeaderInsetAware {
    Q_OBJECT

public:
    static constexpr int kTopSpace = 16;
    static constexpr int kBottomSpace = 16 + 24;
    static constexpr int kActionsGap = 24;
    static constexpr int kHistoryGap = 12;
    static constexpr int kDisclaimerGap = 24;

    // The home page's pieces the page shows; an empty function leaves out what it would lead to.
    struct Hooks {
        // One war row of a side's line (with the actions menu), a divider above it when asked.
        std::function<QWidget *(const HomeData &side, const WarLine &line, bool divider)> warRow;
        // The card of an empty war list in compare mode.
        std::function<QWidget *()> emptyWarList;
        std::function<void(QWidget *context, const HomeData &side)> openWarHistory;
        // The labelled action button of the home page.
        std::function<QWidget *(const QString &icon, std::function<QString()> label, std::function<void()> onTap,
                                const QString &tooltip)>
            action;
        // The account sheet of the tab's store ("Change main").
        std::function<void()> openAccounts;
        // The metric detail of the main side, showing the duel.
        std::function<void(HubMetric metric)> openDetail;
        // The comparison report's button, placed before "End" in the clan hub when both sides hold
        // a clan summary.
        std::function<QWidget *(const HomeData &main, const HomeData &other)> reportAction;
    };

    ComparePage(HubProfileTabState &state, HomeData main, HomeData compared, Hooks hooks, QWidget *parent = nullptr);

    const HomeData &mainSide() const { return m_main; }
    const HomeData &comparedSide() const { return m_compared; }
    int columns() const { return m_columns; }
    // The side picker of the war history.
    HubSegmented *sidePicker() const { return m_sidePicker; }
    // The rows of the listed war history, in order.
    QList<QWidget *> warRows() const { return m_warRows; }
    // The link to the whole history of the listed side; nullptr when it has no more lines.
    QWidget *historyLink() const { return m_historyLink; }
    // The metric rows, in order.
    QList<QWidget *> metricRows() const { return m_metricRows; }
    // The action buttons of the header, in order.
    QList<QWidget *> actions() const { return m_actions; }

    // The shell's header covers this much of the top: the page starts below it.
    void setHeaderInset(int inset) override;
    int headerInset() const { return m_headerInset; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *header();
    QWidget *side(const HomeData &data, bool main);
    QWidget *metricsCard();
    QWidget *warHistory();
    void fillHistory();

    HubProfileTabState &m_state;
    HomeData m_main;
    HomeData m_compared;
    Hooks m_hooks;
    int m_columns = 0;
    int m_headerInset = 0;
    HubSegmented *m_sidePicker = nullptr;
    QWidget *m_historyList = nullptr;
    QWidget *m_historyLink = nullptr;
    QList<QWidget *> m_warRows;
    QList<QWidget *> m_metricRows;
    QList<QWidget *> m_actions;
};
