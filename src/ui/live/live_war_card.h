#pragma once

// The live war card: one followed war as a head-to-head card, painted in one pass from its
// tracker's state (the war row, the live war, the countdown, the win chance and the swing). The
// mosaic's compact form is laid out at the square's size divided by the scale and drawn scaled, so
// pointer positions are mapped back the same way. The countdowns, the read indicator, the stale
// label and the status label repaint only their own regions on the one-second tick.

#include "data/models/clan_summary.h"
#include "services/live/live_war_tracker.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class AnimationController;
class LiveWarSource;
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
};

class LiveWarCard : public QWidget {
    Q_OBJECT

public:
    enum class Region { countdown, status, indicator, stale };
    enum class Hit { openClan, openOpponent, recap, download, league, toggle, stream, compare, collapse };

    // The tracker must outlive the card; source feeds the compare headline.
    LiveWarCard(LiveWarTracker &tracker, LiveWarSource &source, LiveCardForm form, QWidget *parent = nullptr);
    ~LiveWarCard() override;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return !m_form.compact; }
    int heightForWidth(int width) const override;

    // Where a dynamic text or a control sits, in widget coordinates (scaled); empty when absent.
    QRectF regionRect(Region region) const;
    QRectF hitRect(Hit hit) const;
    // The tooltip of the painted control at a point (widget coordinates); empty where none is.
    QString toolTipAt(const QPoint &pos) const;
    // Paint events received, and the rectangle each one covered.
    int paintCount() const { return m_paintCount; }
    const QList<QRect> &paintedRects() const { return m_painted; }
    // The pulse glow's controller (2100 ms), for tests and captures.
    AnimationController &pulse() const;
    // Renders the card without the glow and with the capture-hidden controls invisible.
    QImage capture(qreal devicePixelRatio = 2) const;

    // Font size that fits a name on one line in width w (15 when it fits, never below 10).
    static qreal fitNameFontSize(const QString &name, qreal width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct HitRegion {
        Hit hit;
        QRectF rect;
        QString tooltip;
    };
    struct Layout {
        qreal height = 0;
        QRectF regions[4];
        QList<HitRegion> hits;
    };

    // Lays the card out at logical width w (height h for a compact square) and, with a painter,
    // paints it; the same pass serves both so that paint and hit regions never disagree.
    Layout run(QPainter *p, qreal w, qreal h, bool capturing) const;
    void relayout();
    void onSecond();
    void scheduleEnd();
    void updateRegion(Region region);
    void loadCompare();
    qreal scale() const { return m_form.compact ? m_form.scale : 1.0; }

    LiveWarTracker &m_tracker;
    LiveWarSource &m_source;
    LiveCardForm m_form;
    Layout m_layout;
    int m_paintCount = 0;
    QList<QRect> m_painted;
    AnimationController *m_pulse = nullptr;
    quint64 m_endTimer = 0;
    QDateTime m_endArmedFor;
    bool m_collapsed = false;
    // The compare headline.
    bool m_compareLoading = false;
    std::optional<ClanSummary> m_clanSummary;
    std::optional<ClanSummary> m_opponentSummary;
    int m_compareTick = 0;
    quint64 m_compareTimer = 0;
};
