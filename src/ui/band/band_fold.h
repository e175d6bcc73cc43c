#pragma once

// BandFold: the per-screen controller of the folding black header band. Its controller's value runs
// from 0 (band open, cards with their full bodies) to 1 (band folded, cards as compact rows); the
// band cards follow it. The decisions are BandFoldLogic's; this class binds them to the app's
// animation driver, reads the window and the reduced-motion flag, and attaches the adapters that
// turn Qt's wheel and mouse events on the list and on the band into the logic's events.

#include "ui/band/band_fold_logic.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>

class AnimationController;
class BandDragArea;
class BandScrollArea;
class QWidget;

namespace band_fold {
// Marks the building, layout or painting of a frame: changes of a fold's value made meanwhile run
// just after it.
class FrameScope {
public:
    FrameScope();
    ~FrameScope();
    FrameScope(const FrameScope &) = delete;
    FrameScope &operator=(const FrameScope &) = delete;
    static bool active();
};
} // namespace band_fold

class BandFold : public QObject, private BandFoldMotion {
    Q_OBJECT

public:
    // frameSource: the screen's state object; the fold lives as long as it (or until dispose).
    explicit BandFold(QObject *frameSource, band_fold::Options options = {});
    ~BandFold() override;

    AnimationController *controller() const { return m_controller; }
    BandFoldLogic &logic() { return m_logic; }
    const BandFoldLogic &logic() const { return m_logic; }

    qreal value() const override;
    bool enabled() const { return m_logic.enabled(); }
    void setEnabled(bool enabled) { m_logic.setEnabled(enabled); }
    bool shortLandscape() const { return m_logic.shortLandscape(); }
    bool folded() const { return m_logic.folded(); }
    bool locked() const { return m_logic.locked(); }

    // At the start of every arrangement of the screen: the window of context and the system's
    // reduced-motion flag.
    void sync(const QWidget *context);
    void ensureRoom(QSizeF windowSize, qreal availableHeight) { m_logic.ensureRoom(windowSize, availableHeight); }
    void foldTo(bool folded) { m_logic.foldTo(folded); }
    void dragBy(qreal dy) { m_logic.dragBy(dy); }
    void dragEnd(qreal velocity) { m_logic.dragEnd(velocity); }

    // The content list: its wheel and mouse drags feed the fold and it may not scroll up while
    // locked. Returns list.
    BandScrollArea *wheelListener(BandScrollArea *list);
    // Wraps the identity band so that dragging it folds and opens it; the wrapper owns band.
    BandDragArea *bandDrag(QWidget *band);

    // Ends the animation controller; the fold then stands still.
    void dispose();

private:
    void jumpTo(qreal value) override;
    void animateTo(qreal target) override;
    void stop() override;

    AnimationController *m_controller;
    int m_durationMs;
    BandFoldLogic m_logic;
    QPointer<BandScrollArea> m_list;
};
