#pragma once

// The full page of one player's ranked league: the black band (back, name block that switches
// player, favourite, share; the header card under it, capped so that the tab bar and some page stay
// visible), then the tabs on the sheet. Before an overview: the band alone over the loading mark or
// the error view with "Try again".
//
//   ┌ band ──────────────────────────────────────────────┐
//   │ ←  [🏆 Name ⌄ / Legend II · Day 3 of 7 · ends in…]  ♥  ⇪ │
//   │ header card (scrolls when taller than 0.6 H)         │
//   ├ sheet ──────────────────────────────────────────────┤
//   │ grip · refresh note · tabs · pages                   │
//   └─────────────────────────────────────────────────────┘

#include "data/ranked/ranked_overview.h"
#include "ui/ranked/ranked_tabs.h"
#include "ui/ranked/season_chart_card.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <optional>

class BandFold;
class RankedScreenState;
class SavedTagsState;
class StagedParts;
class StatsRepository;
class UsageScreen;

namespace ranked_league_screen {

class RankedLeagueScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFoldMs = 800;
    static constexpr qreal kFoldTravel = 320;

    // repo and saved must outlive the page.
    RankedLeagueScreen(QString tag, QString playerName, StatsRepository &repo, SavedTagsState &saved,
                       QWidget *parent = nullptr);
    ~RankedLeagueScreen() override;

    // Puts the ranked cards and this page where the hub and the Now tab ask for them.
    static void installSlots();
    // Pushes the page over the context's window.
    static void open(QWidget *context, QString tag, QString playerName, StatsRepository &repo, SavedTagsState &saved);

    RankedScreenState *state() const { return m_state; }
    BandFold *fold() const { return m_fold; }
    // The views on screen: none while a page built again waits for its turn to be shown.
    RankedTabs *tabs() const { return onScreen(m_tabs); }
    SeasonChartCard *seasonCard() const { return m_season; }
    QWidget *band() const { return onScreen(m_band); }
    QWidget *nameBlock() const { return onScreen(m_nameBlock); }
    QWidget *headerCard() const { return onScreen(m_header); }
    QWidget *errorView() const { return onScreen(m_error); }
    QWidget *loader() const { return onScreen(m_loader); }
    UsageScreen *usageScreen() const { return m_usage; }

    // Lets the user pick a player to compare; adds him when one comes back.
    void openAddPlayer();
    // Lets the user pick another player and replaces the page with his.
    void switchPlayer();
    // Opens the page of a rival on top of this one.
    void openRival(const QString &tag);
    // The add-player sheet over the page: the picked tag, or none.
    QCoro::Task<std::optional<QString>> pickPlayer(QStringList excluded, bool switching);
    // Builds the page from the state now instead of at the next turn.
    void rebuildNow();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Built {
        int revision = -1;
        int mode = -1;
        qsizetype tabCount = 0;
        int limit = 0;
        bool hasError = false;
        bool loading = false;
    };

    template <typename T>
    T *onScreen(const QPointer<T> &view) const
    {
        return m_leaving ? nullptr : view.data();
    }
    void scheduleRebuild();
    void rebuild();
    // Shows the page built last in place of the one on screen.
    void reveal();
    QWidget *buildBand(const RankedOverview *overview, bool withCard);
    QList<RankedTabs::ViewBuilder> page(int tab, const RankedOverview &overview);
    QWidget *refreshNote() const;
    QWidget *centred(QWidget *view, bool hug) const;
    void updateCompare();
    void capBand();

    RankedScreenState *m_state;
    StatsRepository &m_repo;
    SavedTagsState &m_saved;
    BandFold *m_fold;
    UsageScreen *m_usage;
    QWidget *m_body;
    // The page built last, and the one still on screen until it shows.
    QPointer<QWidget> m_shown;
    QPointer<QWidget> m_leaving;
    // The last page that painted.
    QPointer<QWidget> m_painted;
    // Shows a page built again on the loop's next turn, so that the turn that builds it and the one
    // that lays it out and paints it are apart.
    StagedParts *m_reveal;
    QPointer<QWidget> m_band;
    QPointer<QWidget> m_bandDrag;
    QPointer<QWidget> m_nameBlock;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_error;
    QPointer<QWidget> m_loader;
    QPointer<RankedTabs> m_tabs;
    QPointer<SeasonChartCard> m_season;
    Built m_built;
    // The rebuild asked for, on a zero timer rather than a queued call, so that the loop's timers
    // run between it and the views the tabs build on their own turns.
    QTimer m_rebuildTurn;
};

} // namespace ranked_league_screen
