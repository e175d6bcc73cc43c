#pragma once

// The live overlay and its small transition views.
//
// LiveOverlayTransition: a full-size layer over the clan tab's page while live mode is open. Its
// position t runs 0 (closed) to 1 (open), 380 ms to open and 240 ms to close, a partial run taking
// its share. Two layers fade with t: an opaque scrim and the content, which also slides in from the
// right by up to 12 % of the width. The pair of curves (opening or closing) is chosen when a run
// starts from rest and kept until rest. At rest closed nothing is built; while closing the overlay
// lets every pointer event through to the page. It reports covered = true once at rest open.
//
//   closed --open--> opening --done--> open (covered)
//      ^               |  ^              |
//      +----done-- closing <---close-----+
//
// LiveFadeSwitch: a keyed cross-fade (280 ms): the same key keeps the child with no transition;
// a new key fades the old child out (ease-in cubic) and the new one in (ease-out cubic), each drawn
// at opacity p and scale 0.97 + 0.03 p about its centre.
//
// RevealOnShow: one card of a stack of which one is shown: a hidden card stays alive (its polling
// runs) but is neither painted nor hit; a card that becomes shown fades in over 340 ms (ease-out
// cubic) while sliding 6 % of its width in from the side given by its direction.
//
// ReportSize: reports its child's height plus an extra, after the frame and only on a change.

#include <QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class AnimationController;

namespace live_overlay {

// The interval a..b of a curve: 0 up to a, 1 from b on, the curve of (t - a) / (b - a) between.
qreal interval(qreal a, qreal b, qreal t, int curve);

// Opacity of the scrim and of the content at position t, for an opening or a closing run.
qreal scrimOpacity(qreal t, bool opening);
qreal contentOpacity(qreal t, bool opening);

} // namespace live_overlay

class LiveOverlayTransition : public QWidget {
    Q_OBJECT

public:
    static constexpr int kOpenMs = 380;
    static constexpr int kCloseMs = 240;
    static constexpr qreal kSlideShare = 0.12;

    enum class Phase { closed, opening, open, closing };

    using Builder = std::function<QWidget *(QWidget *parent)>;
    // The scrim's colour, read at every paint: it follows a change of theme at once.
    using ColorFn = std::function<QColor()>;

    // open: live mode at creation (the overlay starts at rest there, without animation).
    LiveOverlayTransition(bool open, ColorFn scrimColor, Builder builder, std::function<void(bool)> onCovered,
                          QWidget *parent = nullptr);
    ~LiveOverlayTransition() override;

    void setOpen(bool open);
    // Builds the content afresh (while the overlay is not at rest closed).
    void rebuild();
    // Keeps the overlay in the tree but unpainted and without input, animations stopped.
    void setSuspended(bool suspended);

    Phase phase() const;
    qreal position() const;
    QWidget *content() const { return m_content; }
    // The content's horizontal shift now, in pixels.
    qreal contentShift() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onValue();
    void onStatus();
    void syncContent();
    void placeContent();

    ColorFn m_scrimColor;
    Builder m_builder;
    std::function<void(bool)> m_onCovered;
    AnimationController *m_c;
    bool m_open;
    // The curves of the run under way: opening or closing.
    bool m_openingCurves = true;
    bool m_suspended = false;
    QPointer<QWidget> m_content;
    class QGraphicsOpacityEffect *m_fade = nullptr;
};

class LiveFadeSwitch : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSwitchMs = 280;

    explicit LiveFadeSwitch(QWidget *parent = nullptr);
    ~LiveFadeSwitch() override;

    // A new key cross-fades from the child shown; the same key swaps the child in place.
    void setChild(const QString &key, QWidget *child, bool expand = false);
    // Pictures the child shown now as the outgoing side of the next switch.
    void capture();
    QString key() const { return m_key; }
    QWidget *child() const { return m_child; }
    bool switching() const;
    qreal progress() const;

    QSize sizeHint() const override;

    // liveSwitchTransition: draws a picture at opacity p, scaled 0.97 + 0.03 p about its centre.
    static void paintSwitched(QPainter &p, const QPixmap &picture, const QRectF &box, qreal progress);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QString m_key;
    QPointer<QWidget> m_child;
    bool m_expand = false;
    // A picture of the child, drawn into a spare of its size when one is kept: a fresh picture of
    // the board's size costs more in first touches of its memory than in painting.
    QPixmap pictureOf(QWidget *widget);
    // Keeps a picture no longer shown as a spare (two at most).
    void retire(QPixmap &picture);
    // Readies spare pictures of the switch's size on a worker, where first touching their memory
    // holds up no frame.
    void readySpares();
    static QCoro::Task<void> makeSpares(QPointer<LiveFadeSwitch> self, QSize size, qreal ratio);
    bool m_sparesPending = false;

    QPixmap m_outgoing;
    QPixmap m_incoming;
    std::array<QPixmap, 2> m_spares;
    AnimationController *m_c;
};

class RevealOnShow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRevealMs = 340;
    static constexpr qreal kSlideShare = 0.06;

    // child: the card; a card created shown is drawn at once.
    RevealOnShow(QString key, QWidget *child, bool shown, int direction, QWidget *parent = nullptr);
    ~RevealOnShow() override;

    QString key() const { return m_key; }
    QWidget *child() const { return m_child; }
    bool shown() const { return m_shown; }
    void setShown(bool shown, int direction);
    qreal value() const;
    // The card's horizontal shift now, in pixels.
    qreal shift() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QString m_key;
    QPointer<QWidget> m_child;
    bool m_shown;
    int m_direction;
    AnimationController *m_c;
    class QGraphicsOpacityEffect *m_fade;
};

class ReportSize : public QWidget {
    Q_OBJECT

public:
    ReportSize(std::function<void(double)> onHeight, double extra, QWidget *child, QWidget *parent = nullptr);

    // A new extra lays out again only when it differs; a new callback just replaces the old one.
    void setExtra(double extra);
    void setOnHeight(std::function<void(double)> onHeight) { m_onHeight = std::move(onHeight); }
    std::optional<double> lastHeight() const { return m_lastHeight; }
    QWidget *child() const { return m_child; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void report();

    std::function<void(double)> m_onHeight;
    double m_extra;
    QPointer<QWidget> m_child;
    std::optional<double> m_lastHeight;
    bool m_reportQueued = false;
};
