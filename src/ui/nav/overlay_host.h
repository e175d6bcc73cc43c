#pragma once

// The window-level layer above the app's content: pushed pages, sheets (each with its barrier),
// dialogs and the snack bar, stacked in that order from the bottom. The host fills its parent,
// follows its resizes and stays above its siblings; it lets the mouse through while it shows no
// page, sheet or dialog.
//
// Every layer that is awaited carries an OverlayResult, resolved exactly once: with the value the
// layer was closed with, or invalid when it was dismissed (barrier, Esc, drag) or destroyed with
// the host.

#include "ui/design/decoration.h"

#include <QGraphicsEffect>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <coroutine>
#include <memory>

class AnimationController;
class OverlayLayer;
class SnackBar;

// A result delivered once. Awaiting it resumes the waiter from the event loop (never from inside
// the call that resolved it), so a layer may be torn down safely while its result is delivered.
class OverlayResult {
    struct State {
        bool done = false;
        QVariant value;
        std::coroutine_handle<> waiter;
    };

public:
    OverlayResult() : m_state(std::make_shared<State>()) {}

    bool isResolved() const { return m_state->done; }
    QVariant value() const { return m_state->value; }
    // The first call wins; later calls are ignored.
    void resolve(const QVariant &value) const;

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
        QVariant await_resume() const { return state->value; }
    };
    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    std::shared_ptr<State> m_state;
};

class OverlayHost : public QWidget {
    Q_OBJECT

public:
    // Becomes a child of `parent`, covering it.
    explicit OverlayHost(QWidget *parent);
    // Resolves every pending result as dismissed.
    ~OverlayHost() override;

    // The host of the context's window: the context's own host when it is inside one, else a host
    // that is a direct child of the context or of one of its ancestors; nullptr when there is none.
    static OverlayHost *of(const QWidget *context);

    // Takes ownership; the layer is stacked by its kind, above the layers of the same kind.
    void addLayer(OverlayLayer *layer);
    // Layers bottom to top, closing ones included.
    QList<OverlayLayer *> layers() const;
    // The topmost page, sheet or dialog that is not closing; nullptr when none.
    OverlayLayer *topLayer() const;
    // Dismisses the top layer (no result); false when there was none.
    bool dismissTop();

    // Replaces the current snack bar (which goes at once) with this one; takes ownership.
    void showSnack(SnackBar *snack);
    SnackBar *currentSnack() const;
    // The height of what the window keeps at its bottom edge: snack bars rest above it.
    void setSnackInset(int inset);

    // Called by layers when they start or end closing.
    void layerChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class OverlayLayer;
    void removeLayer(OverlayLayer *layer);
    void restack();
    void placeSnack();

    QList<OverlayLayer *> m_layers;
    QPointer<SnackBar> m_snack;
    int m_snackInset = 0;
    QPointer<QWidget> m_focusBefore;
    bool m_dying = false;
};

// One full-size layer of the host. Opening and closing transitions are the subclass's: it calls
// finishClose() when its closing transition has ended, which deletes the layer.
class OverlayLayer : public QWidget {
    Q_OBJECT

public:
    enum class Kind { page = 0, sheet = 1, dialog = 2 };

    OverlayLayer(Kind kind, OverlayHost *host);
    // Resolves the result as dismissed when nothing resolved it before.
    ~OverlayLayer() override;

    Kind kind() const { return m_kind; }
    OverlayResult result() const { return m_result; }
    bool isClosing() const { return m_closing; }
    OverlayHost *host() const { return m_host; }

    // Resolves the result with `value` and starts the closing transition; later calls are ignored.
    void close(const QVariant &value = {});
    // close() with no result.
    void dismiss() { close(); }

    // The nearest layer of that kind containing `inside` (itself included); nullptr when none.
    static OverlayLayer *enclosing(const QWidget *inside, Kind kind);

protected:
    // Starts the closing transition; the default ends at once.
    virtual void startClose() { finishClose(); }
    void finishClose();
    bool focusNextPrevChild(bool next) override;

private:
    friend class OverlayHost;

    Kind m_kind;
    OverlayResult m_result;
    OverlayHost *m_host;
    bool m_closing = false;
};

// A layer whose panel fades in while it scales up about its centre, drawn from a snapshot during the
// transitions (the real panel is shown at rest), over an optional barrier that fades with it and
// dismisses the layer when clicked. The entry's snapshot is taken on the turns after begin(),
// before the frames where the panel starts to show.
class FadeScaleLayer : public OverlayLayer {
    Q_OBJECT

public:
    struct Motion {
        int inMs;
        int outMs;
        qreal scaleFrom;
        bool barrier;
    };

    FadeScaleLayer(Kind kind, OverlayHost *host, Motion motion);

    // The transition's shown share, curved (ease-out cubic in, ease-in cubic out).
    qreal progress() const;
    qreal panelOpacity() const { return progress(); }
    qreal panelScale() const;
    bool isShowingSnapshot() const { return m_snapshotShown; }
    QWidget *panel() const { return m_panel; }

protected:
    // The panel is a child of the layer; set it once, then begin() starts the entry.
    void setPanel(QWidget *panel);
    void begin();
    virtual QRect panelGeometry() const = 0;
    void relayout();

    void startClose() override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The height of a band painted ahead of the entry's picture, and a turn's share of that work.
    static constexpr int kWarmBand = 96;
    static constexpr qint64 kWarmTurnNs = 4'000'000;

    void warmSnapshot();
    // Writes the entry's picture from the last cleared row down to `top` (logical pixels).
    void clearPictureTo(int top);
    void startSnapshotRun();
    void onFinished();

    Motion m_motion;
    QWidget *m_panel = nullptr;
    AnimationController *m_anim;
    QPixmap m_snapshot;
    QPixmap m_warmBand;
    // The entry's picture while its bands are painted, and how far it was written.
    QPixmap m_picture;
    int m_pictureTop = 0;
    // The top of the next band to paint ahead of the entry's picture; -1 when none is pending.
    int m_warmTop = -1;
    bool m_snapshotShown = false;
    bool m_barrierPressed = false;
};

// Clips a widget and its children to a rounded outline with anti-aliased edges (a widget mask
// would give jagged corners). The outline is the widget's rect with the given radii.
class RoundedClipEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    explicit RoundedClipEffect(CornerRadii radii, QObject *parent = nullptr);
    void setRadii(CornerRadii radii);
    CornerRadii radii() const { return m_radii; }

protected:
    void draw(QPainter *painter) override;

private:
    CornerRadii m_radii;
};

namespace overlay {
// Opacity of the barriers of sheets and dialogs (black) when fully shown.
inline constexpr qreal kBarrierOpacity = 0.54;
// The platform's label of a dismissing barrier.
QString barrierLabel();
// Paints the barrier over `rect` at the given share of its full opacity.
void paintBarrier(QPainter &p, const QRectF &rect, qreal t);
// A snapshot of a widget (laid out, though maybe hidden) at the screen's pixel ratio.
QPixmap snapshot(QWidget *widget);
// Draws a snapshot scaled about the centre of `rect` with the given opacity.
void paintScaled(QPainter &p, const QPixmap &pixmap, const QRectF &rect, qreal scale, qreal opacity);
} // namespace overlay
