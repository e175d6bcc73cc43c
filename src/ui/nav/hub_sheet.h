#pragma once

// Sheets. From a window 600 px wide (measured when the sheet opens) a floating panel centred in the
// window: margins 24, at most 680 px wide, 28-px corners, fading in while it scales from 0.95 to 1
// (260 ms). Narrower, a sheet docked to the bottom edge over the full width, as tall as its content
// wants (at most the window), sliding up; it is dismissed by a barrier click, Esc or by dragging it
// down. Both sit on a black barrier at 54 % that fades with the transition. Sheets nest: one opened
// from a sheet stacks above it.

#include "ui/design/decoration.h"
#include "ui/nav/overlay_host.h"

#include <QColor>
#include <QCoroTask>
#include <QPixmap>
#include <QVariant>

#include <functional>
#include <optional>

class AnimationController;
class QWidget;

struct SheetShape {
    CornerRadii radii;
    std::optional<BorderSide> border;
};

struct SheetOptions {
    std::function<QWidget *()> builder;
    // The sheet's surface. Fully transparent: no surface, the content paints the background itself
    // (clipped to the sheet's corners); invalid: the theme's sheet background.
    QColor backgroundColor;
    // Docked sheets only take the radii; both take the border. Without it: 28-px corners (docked:
    // top corners only), no border.
    std::optional<SheetShape> shape;
};

// Opens the builder's content as a sheet in the context's window; resolves with the value it is
// closed with, invalid when it is dismissed, when the host goes, or at once without a host.
QCoro::Task<QVariant> showHubSheet(QWidget *context, SheetOptions options);
// Closes the innermost sheet that contains `inside`, with that result; nothing when none does.
void closeHubSheet(QWidget *inside, QVariant result = {});

class SheetPanel;

// The layer of one sheet: the barrier and the panel.
class HubSheetLayer : public OverlayLayer {
    Q_OBJECT

public:
    static constexpr int kFloatingFromWidth = 600;

    HubSheetLayer(OverlayHost *host, SheetOptions options);

    bool isFloating() const { return m_floating; }
    // The floating panel or the docked sheet, at its resting place (or where a drag holds it).
    QWidget *panel() const;
    QWidget *content() const { return m_content; }
    // The transition's shown share, curved: 0 hidden, 1 fully shown.
    qreal progress() const;
    // As painted now: the panel's opacity and scale (floating), the barrier's opacity.
    qreal panelOpacity() const;
    qreal panelScale() const;
    qreal barrierOpacity() const { return overlay::kBarrierOpacity * progress(); }
    // Whether the transition is drawn from a snapshot (the real panel hidden).
    bool isShowingSnapshot() const { return m_snapshotShown; }

protected:
    void startClose() override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class SheetPanel;

    void relayout();
    QRect restingGeometry() const;
    void startSnapshotRun();
    void endSnapshotRun();
    void onAnimationFinished();
    // Drags of the docked sheet (offset down from its resting place, in px).
    void dragTo(qreal offset);
    void endDrag(qreal velocity);

    bool m_floating;
    SheetPanel *m_panel = nullptr;
    QWidget *m_content = nullptr;
    AnimationController *m_anim;
    QPixmap m_snapshot;
    bool m_snapshotShown = false;
    // After a drag the position follows the pointer linearly, without the curves.
    bool m_curveSuspended = false;
    bool m_barrierPressed = false;
};
