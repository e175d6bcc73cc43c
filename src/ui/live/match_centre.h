#pragma once

// The match centre of a live war card: the momentum chart, a tab bar and the tab's content. Plays
// lists every attack of both sides newest first, with the score after it and the change in win
// chance; Lineup sets both rosters side by side by slot, the deciding player marked; Compare holds
// the war's running statistics and the comparison of the two clans. The tab chosen for a clan is
// remembered for the whole process (emptied by the app reset), so every card of that clan opens on
// it. Before the first live war the same place shows the lineup placeholder, which says it waits
// for the server once a load has run for a few seconds.

#include "core/time/clock.h"
#include "data/engines/live_timeline.h"
#include "data/engines/war_insight.h"
#include "data/models/live_war.h"
#include "ui/live/momentum_chart.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AnimationController;
class LiveWarTracker;
class QPainter;

namespace match_centre {

enum TabId { kPlaysTab = 0, kLineupTab = 1, kCompareTab = 2 };
constexpr qreal kPlayRowHeight = 58;
constexpr qreal kLineupRowHeight = 44;
constexpr int kVisibleRows = 5;

struct MatchTab {
    std::optional<qint64> count;
    int id = 0;
    QString label;

    // The label, or label, " · " and count.
    QString text() const;
    bool operator==(const MatchTab &) const = default;
};

// Plays (with its count) only once there is a play, then Lineup and Compare.
QList<MatchTab> tabsOf(const live_timeline::LiveTimeline &timeline);
// The remembered tab of the clan (0 without one), or the first tab when no tab has that id.
int shownTab(const QList<MatchTab> &tabs, const QString &clanTag);

// The process-wide tab memory, keyed by the clan tag exactly as the card got it.
std::optional<int> rememberedTab(const QString &clanTag);
void rememberTab(const QString &clanTag, int id);

// "+N%" / "−N%" of a chance change, none without one or below 0.005 in magnitude.
std::optional<QString> chanceChangeText(const std::optional<double> &change);
// "#n name", "#n" without a known target, empty for a number below 1.
QString targetLabel(const live_timeline::LivePlay &play);
// The attacks-left line, none when none is left or the war ended.
std::optional<QString> remainingText(const live_timeline::LiveTimeline &timeline, bool ended);
QString keyBadge(live_timeline::KeyPlayKind kind);
// The order number of the key play, none without one.
std::optional<qint64> keyOrder(const live_timeline::LiveTimeline &timeline);

// The first standing insight of kind "clutch" or "out" that names a player.
std::optional<win_predictor::WarInsight> decisive(const QList<win_predictor::WarInsight> &standing);

struct LineupRow {
    qint64 slot = 0;
    std::optional<LiveMember> clan;
    std::optional<LiveMember> opponent;
};
// League wars number by list position, others by map position; a later member takes an earlier
// one's slot. Ascending slots, both sides.
QList<LineupRow> lineupRows(const LiveWar &war);

// (attacks per member × team size, attacks used); none without a side, a war or a positive total.
std::optional<std::pair<qint64, qint64>> attacksOf(const LiveWar *war, const LiveWarSide *side);

// How many rows show and whether the thumb is forced: the visible rows given (a compact card's
// lineup), else 5 unless all show.
struct ListBox {
    int visible = 0;
    qreal height = 0;
    bool thumb = false;
};
ListBox listBox(qsizetype rows, qreal rowHeight, bool allRows, bool scrollForm,
                std::optional<int> visibleRows = std::nullopt);

// Where one lineup row's cells sit, and whether either side holds the deciding player.
struct LineupCells {
    int index = 0;
    QRectF row;
    QRectF clanName;
    QRectF clanAttacks;
    QRectF slot;
    QRectF opponentAttacks;
    QRectF opponentName;
    bool clanDecides = false;
    bool opponentDecides = false;
};
// The lineup rows laid out in box from the offset: the list (what is painted is clipped to it),
// only the rows inside it, the name cells whose own member opens his profile (namesOpen), and the
// thumb when the box forces it or the scroll form overflows.
struct LineupListLayout {
    QRectF list;
    qreal height = 0;
    QList<LineupCells> rows;
    QList<std::pair<int, QRectF>> names;
    std::optional<QRectF> thumb;
};
LineupListLayout layoutLineupList(const QRectF &box, const QList<LineupRow> &rows, const ListBox &lb,
                                  qreal offset, bool scrollForm,
                                  const std::optional<win_predictor::WarInsight> &deciding, bool namesOpen);
// Paints the rows of a laid-out lineup list; it places nothing.
void paintLineupList(QPainter &p, const LineupListLayout &layout, const QList<LineupRow> &rows,
                     const std::optional<win_predictor::WarInsight> &deciding);

} // namespace match_centre

// Empties what the live cards keep for the whole process (the match centre's tab per clan).
void resetLiveWarMemory();

class MatchCentre : public QWidget {
    Q_OBJECT

public:
    enum class Form {
        natural, // lists 5 rows high, scrolling inside
        scroll,  // the content fills the height given and scrolls in it
        full,    // every row, no scrolling (a maximised card being captured)
    };
    enum class Hit { tab, play, clanName, load, compare };

    struct Options {
        QString clanTag;
        bool maximized = false;
        std::function<void()> onCompare;
        std::function<void(const LiveMember &)> onOpenPlayer;
        // Paints the comparison strip into a box (nothing without a painter) and tells its height.
        std::function<qreal(QPainter *, const QRectF &)> compareStrip;
        // A tab was chosen: the card rebuilds.
        std::function<void()> onChanged;
    };

    MatchCentre(LiveWarTracker &tracker, Options options, QWidget *parent = nullptr);
    ~MatchCentre() override;

    void setOptions(Options options);
    void setForm(Form form);
    Form form() const { return m_form; }
    // Re-reads the tracker: the live war and the standing insights. The card calls it on every
    // change of its tracker, before laying itself out.
    void sync();
    // While a capture is being saved the tab bar is hidden and keeps its space.
    void setCapturing(bool capturing);

    // The memo of the war's timeline: rebuilt only for a new live war object or a new history; the
    // chances of a war with history are added on a worker (the scores show until then).
    LiveTimelinePtr timelineOf(const std::shared_ptr<const LiveWar> &war);

    // The placeholder is shown while no live war has been loaded.
    bool showsPlaceholder() const;
    // What the placeholder says now: "Load players", "Loading players…", or after
    // WaitingLoader::kSayAfterMs of loading that the server is being waited for.
    QString placeholderText() const;
    int selectedTab() const { return m_selected; }
    const QList<match_centre::MatchTab> &tabs() const { return m_tabs; }
    MomentumChart *chart() const { return m_chart; }
    // Rows of the current list and how many fit its box.
    int listRows() const { return m_layout.rowCount; }
    const match_centre::ListBox &box() const { return m_layout.box; }
    bool thumbVisible() const;
    qreal scrollOffset() const;
    QRectF tabRect(int id) const;
    QRectF hitRect(Hit hit, int index = 0) const;
    QRectF contentRect() const { return m_content; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // The whole centre in its full form (captures): its height, and painted into p at the origin.
    int fullHeight(int width) const;
    void paintFull(QPainter &p, qreal width);
    // How many times the centre has been laid out (paints lay out nothing).
    quint64 layoutPasses() const { return m_layoutPasses; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct HitRegion {
        Hit hit;
        int index;
        QRectF rect;
    };
    // Draws one laid-out part of the centre; it measures and places nothing.
    using Painter = std::function<void(QPainter &)>;
    struct Layout {
        qreal height = 0;
        QRectF chart;
        QRectF tabs;
        QRectF content;
        QList<HitRegion> hits;
        // The shown list's rows and box, and the compare column's whole height in the scroll form.
        int rowCount = 0;
        match_centre::ListBox box;
        qreal compareContent = 0;
        // In paint order, when the pass was asked for them: the chart (captures only) and the tab
        // bar, then the tab's content.
        QList<Painter> chrome;
        QList<Painter> contentPainters;
    };
    struct LayoutPass;

    static QCoro::Task<void> buildWithChances(QPointer<MatchCentre> self, std::shared_ptr<const LiveWar> war,
                                              int loads, AttackHistory history,
                                              std::shared_ptr<const std::atomic<int>> latest, int build);
    // Lays the centre out at width w (height h for the scroll form), with its painters when asked;
    // a capture renders the chart into the pass.
    Layout run(qreal w, qreal h, Form form, bool capture, bool painters) const;
    void paintLayout(QPainter &p, const Layout &layout) const;
    // The content's painters over the fading picture of the tab it replaces.
    void paintContent(QPainter &p, const Layout &layout) const;
    void paintTabs(QPainter &p, const QRectF &track, const QList<qreal> &sizes) const;
    // Lays out at the widget's size, with updateGeometry when the size may change, and repaints.
    void relayout(bool geometry = true);
    // A load started or ended: the placeholder's word follows, and the server is named after a wait.
    void followLoading();
    void select(int id);
    qreal &offsetOf(int tab);
    qreal maxOffset() const;

    LiveWarTracker &m_tracker;
    Options m_options;
    Form m_form = Form::natural;
    bool m_capturing = false;
    std::shared_ptr<const LiveWar> m_live;
    QList<win_predictor::WarInsight> m_standing;
    std::optional<win_predictor::WarInsight> m_decisive;
    LiveTimelinePtr m_timeline;
    std::shared_ptr<const LiveWar> m_timelineWar;
    int m_timelineHistory = -1;
    // The number of the newest build with chances; a build that another followed before it started
    // on its worker is dropped there.
    std::shared_ptr<std::atomic<int>> m_timelineBuilds = std::make_shared<std::atomic<int>>(0);
    QList<match_centre::MatchTab> m_tabs;
    int m_selected = match_centre::kLineupTab;
    qreal m_playsScroll = 0;
    qreal m_rosterScroll = 0;
    qreal m_compareScroll = 0;
    mutable quint64 m_layoutPasses = 0;
    Scheduler *m_scheduler = nullptr;
    Scheduler::Handle m_sayWaiting = 0;
    bool m_waiting = false;
    MomentumChart *m_chart = nullptr;
    Layout m_layout;
    QRectF m_content;
    // The highlight's move between cells and the content's cross-fade on a tab change.
    AnimationController *m_tabMove = nullptr;
    int m_tabFrom = 0;
    AnimationController *m_fade = nullptr;
    QPixmap m_leaving;
};
