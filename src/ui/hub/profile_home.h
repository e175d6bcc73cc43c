#pragma once

// The profile home page's pieces for one HomeData: the identity band with its band cards
// (performance, current war, recent wars), the recent-wars card under the band, the row of home
// actions and the All metrics and War history pages. Builders only: they load nothing and keep
// no state; what they show comes from profile_home_model.
//
//   identity band   [league 22] 10 subtitle line (2 lines …) | tag chip        8 [copy]
//                   14
//                   band cards: BandCardRow (16 gaps) of WidthSwitch(FoldingBandCard)
//   home actions    | slot ¼ | slot ¼ | slot ¼ | slot ¼ |  each a LabeledAction, centred

#include "data/hub/home_data.h"
#include "data/hub/hub_metric.h"
#include "ui/hub/war_row.h"
#include "ui/widgets/tap_surface.h"

#include <QWidget>

#include <functional>

class BandFold;
class FilterState;
class HubPage;
class QVBoxLayout;
class TextLabel;

// What the page works with. An empty function stands for a screen that is not there: the page
// then shows nothing that would lead to it.
class BoolNotifier;
class HubProfileTabState;
class StatsRepository;

struct ProfileEnv {
    bool isClan = true;
    FilterState *filters = nullptr;
    // The session's repository, for the module pages; none leaves them out.
    StatsRepository *repository = nullptr;
    // The tab whose data the module pages follow while they are open; none keeps them as opened.
    HubProfileTabState *tab = nullptr;
    // The band cards fold with its controller; none keeps them open.
    BandFold *fold = nullptr;
    WarRowHooks wars;
    // The metric detail page.
    std::function<void(HubMetric metric)> openDetail;
    // The compare selector.
    std::function<void()> openCompare;
    // The share sheet for the shown clan or player.
    std::function<void()> share;
    // The Report action of the home page; none where no report is offered.
    std::function<QWidget *()> reportAction;
    // The clan page's Schedule action (the clan hub only), made for its home data.
    std::function<QWidget *(const HomeData &)> schedule;
    // Pieces of the tab's body placed by the content: the stale notice (called only while the
    // data is stale) and the player hub's scope selector with its banner.
    std::function<QWidget *()> staleNotice;
    std::function<QWidget *()> scopeSection;
    // The player hub's ranked league card and main army card, each reporting through the flag
    // whether it shows anything; empty in the clan hub and without the ranked screens.
    std::function<QWidget *(BoolNotifier *shown)> rankedCard;
    std::function<QWidget *(const PlayerSummary &summary, BandFold *fold, BoolNotifier *shown, bool compact)>
        mainArmyCard;
    // The clan hub's league card, topGap px below what comes before it; none leaves it out.
    // The clan league card; it reports into shown whether it shows anything.
    std::function<QWidget *(qreal topGap, BoolNotifier *shown)> leagueCard;
    // The community medal of the shown tag on the identity band; none when absent or null.
    std::function<QWidget *(const QString &tag)> communityMedal;
};

// Holds the widget its builder makes for the narrow or the wide form and builds it again when
// its width crosses profile_home::kNarrowCardWidth, or on rebuild().
class WidthSwitch : public QWidget {
    Q_OBJECT

public:
    using BuildFn = std::function<QWidget *(bool narrow)>;
    explicit WidthSwitch(BuildFn build, QWidget *parent = nullptr);

    bool narrow() const { return m_narrow; }
    QWidget *current() const { return m_current; }
    void rebuild();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    BuildFn m_build;
    QVBoxLayout *m_box;
    QWidget *m_current = nullptr;
    bool m_narrow = false;
};

// The labelled action button: a 60 × 60 tile (Hub::surface, corners 18) with a 24-px icon, 8 px,
// and the label (13 w600, centred, at most two lines); the whole button is the tap area.
class LabeledAction : public TapSurface {
    Q_OBJECT

public:
    static constexpr int kTile = 60;
    static constexpr qreal kTileRadius = 18;
    static constexpr int kIconSize = 24;
    static constexpr int kLabelGap = 8;

    LabeledAction(const QString &icon, std::function<QString()> label, TapFn onTap, const QString &tooltip,
                  QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    TextLabel *label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    TextLabel *m_label;
};

namespace profile_home {

// The band content: the identity row and, under it, the band cards; limited to the content
// width of the layout's column count less 40.
QWidget *homeBand(const HomeData &data, const ProfileEnv &env, int columns);
// Narrow layout: the performance card; wide: the clan's performance, current war and recent
// wars, or the player's performance card.
QWidget *bandCard(const HomeData &data, const ProfileEnv &env, bool wide);
QWidget *performanceBandCard(const HomeData &data, const ProfileEnv &env, bool narrow);
QWidget *currentWarBandCard(const HomeData &data, const WarLine &line, const ProfileEnv &env, bool narrow);
QWidget *recentWarsBandCard(const HomeData &data, const ProfileEnv &env, bool narrow);
// The recent-wars card below the band: up to three rows and the history link, or the empty list.
QWidget *recentWarsCard(const HomeData &data, const ProfileEnv &env);
// Compare, Share and Schedule, those with a handler, in quarter-width slots.
QWidget *homeActions(const HomeData &data, const ProfileEnv &env);

// The pages, built and pushed over the context's window.
HubPage *allMetricsPage(const HomeData &data, const ProfileEnv &env);
HubPage *warHistoryPage(const HomeData &data, const ProfileEnv &env);
void openAllMetrics(QWidget *context, const HomeData &data, const ProfileEnv &env);
void openWarHistory(QWidget *context, const HomeData &data, const ProfileEnv &env);

// The band cards that show live scores inside w: rebuilt when the live board's scores change.
QList<WidthSwitch *> liveCards(QWidget *w);

} // namespace profile_home
