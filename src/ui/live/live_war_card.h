#pragma once

// The live war card: one followed war as a head-to-head card, laid out from its tracker's state
// (the war row, the live war, the countdown, the win chance and the swing) on every resize or
// change, region by region, into boxes, hit regions and the painters that draw them; a paint only
// runs those painters. The mosaic's compact form is laid out at the square's size divided by the
// scale and drawn scaled, so pointer positions are mapped back the same way. The countdowns, the
// read indicator, the stale label and the status label repaint only their own regions on the
// one-second tick; the star counts and side statistics glide to new values repainting only their
// side's numbers, and the compare strip fades and slides between rows repainting only itself.

#include "data/models/clan_summary.h"
#include "services/live/live_card_rules.h"
#include "services/live/live_feed.h"
#include "services/live/live_war_tracker.h"
#include "ui/design/text_style.h"
#include "ui/live/animated_number.h"
#include "ui/live/match_centre.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include "data/models/schedule.h"

#include <memory>
#include <optional>
#include <utility>

class AnimationController;
class LiveHeadline;
class LiveWarSource;
class MatchCentre;
class RegionFocus;
class QPainter;

struct LiveCardForm {
    bool compact = false;
    bool maximized = false;
    qreal scale = 1; // the mosaic's factor for compact squares
    std::function<void()> onOpenClan;
    std::function<void()> onOpenOpponent;
    std::function<void()> onOpenLeague;
    std::function<void()> onToggleMaximize;
    std::function<void()> onCompare;
    std::function<void()> onDownload;
    std::function<bool(const LiveWar &)> canRecap;
    std::function<void(const LiveWar &)> onOpenRecap;
    // A member of our side tapped in the match centre; absent in the floating window.
    std::function<void(const LiveMember &)> onOpenPlayer;
    // This war's feed items, newest first: the headline of the top row.
    QList<LiveFeedItem> feed;
    // The esports match this war is live in, with its streams: the stream button opens them.
    std::optional<UpcomingMatch> streamMatch;
};

class LiveWarCard : public QWidget {
    Q_OBJECT

public:
    enum class Region { countdown, status, indicator, stale, clanNumbers, opponentNumbers };
    enum class Hit { openClan, openOpponent, recap, download, league, toggle, stream, compare, collapse, player };

    // The tracker must outlive the card; source feeds the compare headline.
    LiveWarCard(LiveWarTracker &tracker, LiveWarSource &source, LiveCardForm form, QWidget *parent = nullptr);
    ~LiveWarCard() override;

    const LiveWarTracker &tracker() const { return m_tracker; }
    QSize sizeHint() const override;
    // The mosaic's factor of a compact card; the card is laid out again at its size divided by it.
    void setScale(qreal scale);
    bool hasHeightForWidth() const override { return !m_form.compact; }
    int heightForWidth(int width) const override;

    // Where a dynamic text or a control sits, in widget coordinates (scaled); empty when absent.
    QRectF regionRect(Region region) const;
    QRectF hitRect(Hit hit, int index = 0) const;
    // The tooltip of the painted control at a point (widget coordinates); empty where none is.
    QString toolTipAt(const QPoint &pos) const;
    // The pulse glow's controller (2100 ms), for tests and captures.
    AnimationController &pulse() const;
    // Renders the card without the glow and with the capture-hidden controls invisible.
    QImage capture(qreal devicePixelRatio = 2) const;

    // Font size that fits a name on one line in width w (15 when it fits, never below 10).
    static qreal fitNameFontSize(const QString &name, qreal width);
    // The one-line name style of a compact square: the fitted size, below Hub's smallest title too.
    static TextStyle fittedNameStyle(const QString &name, qreal width, const QColor &colour);
    // The fixed height of two-line names on a compact card, or none when both names fit one line:
    // given the longest compact meta line, the two names, the width available and the width kept
    // for the centre (96 with the compact time block, else 0).
    static std::optional<qreal> compactNameHeight(const QString &meta, const QString &clanName,
                                                  const QString &opponentName, qreal width, qreal centreReserve);
    // The lineup rows a compact square in war has room for (0 before the first live war), and the
    // lineup's list when 3 rows or more fit: its box and where it sits (widget coordinates).
    static int compactRosterRows(qreal bodyHeight, bool timeBlock, bool chance, std::optional<qreal> &nameHeight,
                                 bool live);
    int rosterRows() const { return m_layout.rosterRows; }
    std::optional<match_centre::ListBox> rosterBox() const;
    QRectF rosterRect() const;
    // The numbers on screen of the star counts (clan, opponent), gliding after a change.
    std::pair<double, double> shownStars() const;
    // The compare strip's row change: 0 when it starts, 1 at rest.
    qreal compareSwitchProgress() const;
    // The war's feed items changed (newest first): the headline follows.
    void setFeed(QList<LiveFeedItem> feed);
    // The match centre (or the lineup placeholder) of a full card in war, and the top row's
    // headline; null on a compact card.
    MatchCentre *matchCentre() const { return m_matchCentre; }
    LiveHeadline *headline() const { return m_headline; }
    // How many times the card has been laid out (paints lay out nothing).
    quint64 layoutPasses() const { return m_layoutPasses; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct HitRegion {
        Hit hit;
        QRectF rect;
        QString tooltip;
        int index = 0; // the lineup row of a player
    };
    void runHit(const HitRegion &h);
    static constexpr int kRegionCount = 6;
    // Draws one laid-out part of the card, in card coordinates; it measures and places nothing.
    using Painter = std::function<void(QPainter &)>;
    struct Layout {
        qreal height = 0;
        QRectF regions[kRegionCount];
        QList<HitRegion> hits;
        QRectF matchCentre;
        QRectF headline;
        bool matchScroll = false;
        // The compact lineup: rows with room, its list box, place and whole height of its rows.
        int rosterRows = 0;
        std::optional<match_centre::ListBox> rosterBox;
        QRectF roster;
        qreal rosterTotal = 0;
        // In paint order, when the pass was asked for them.
        QList<Painter> painters;
        // The moment the pass read from the clock.
        QDateTime at;
    };
    // The gliding numbers of one side.
    struct SideNumbers {
        AnimatedNumber stars;
        AnimatedNumber destruction;
        AnimatedNumber time;
    };

    struct LayoutPass;
    // Lays the card out at logical width w (height h for a compact square), with its painters
    // when asked; the painters draw from the same pass so that paint and hit regions never disagree.
    Layout run(qreal w, qreal h, bool capturing, bool painters) const;
    // Lays out, places the children and repaints the card.
    void relayout();
    // Lays out again after a change inside some regions and repaints only those.
    void relayoutRegion(Region region);
    void relayoutRegions(unsigned regions);
    // The same for a frame of the gliding numbers, once for all the numbers of a frame.
    void glideRegion(Region region);
    void layoutNow();
    void onSecond();
    void scheduleEnd();
    void updateRegion(Region region);
    void loadCompare();
    // Sets the gliding numbers' targets from the war shown now.
    void syncNumbers();
    // Starts the strip's fade and slide when the row to show is not the one shown.
    void syncCompare();
    // Paints the compare strip into a box of the card's width (nothing without a painter); its height.
    qreal paintCompareStrip(QPainter *p, const QRectF &strip) const;
    void placeChildren();
    qreal scale() const { return m_form.compact ? m_form.scale : 1.0; }

    LiveWarTracker &m_tracker;
    LiveWarSource &m_source;
    LiveCardForm m_form;
    Layout m_layout;
    mutable quint64 m_layoutPasses = 0;
    // Set while the gliding numbers take their targets: the layout that follows covers them.
    bool m_syncingNumbers = false;
    unsigned m_pendingRegions = 0;
    bool m_regionsQueued = false;
    AnimationController *m_pulse = nullptr;
    quint64 m_endTimer = 0;
    QDateTime m_endArmedFor;
    bool m_collapsed = false;
    // The compact lineup's scroll position.
    qreal m_rosterScroll = 0;
    // The compare headline.
    bool m_compareLoading = false;
    std::optional<ClanSummary> m_clanSummary;
    std::optional<ClanSummary> m_opponentSummary;
    int m_compareTick = 0;
    quint64 m_compareTimer = 0;
    // The strip's content: a row, or none for the "Compare stats" text; the one going out.
    std::optional<live_card::CompareStat> m_compareShown;
    std::optional<live_card::CompareStat> m_compareLeaving;
    AnimationController *m_compareSwitch = nullptr;
    std::unique_ptr<SideNumbers> m_clanNumbers;
    std::unique_ptr<SideNumbers> m_opponentNumbers;
    MatchCentre *m_matchCentre = nullptr;
    LiveHeadline *m_headline = nullptr;
    RegionFocus *m_keys = nullptr;
};
