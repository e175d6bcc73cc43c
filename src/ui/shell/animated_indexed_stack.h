#pragma once

// A stack of views that shows one at a time and keeps all of them (and their state). Changing the
// index fades the stack in and slides it from kSlide of its width on the side of the higher index
// (from the right when the new index is greater) to its place, over kDurationMs with ease-out cubic.
// Only the shown child is visible, so the animations and tickers of the others rest. The fading
// child is drawn from a picture, taken again only when widgets join or leave it or it is resized:
// its own animations rest for the transition.

#include <QList>
#include <QPointer>
#include <QWidget>

class AnimationController;
class PictureFade;

class AnimatedIndexedStack : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDurationMs = 260;
    static constexpr qreal kSlide = 0.04;

    explicit AnimatedIndexedStack(QWidget *parent = nullptr);

    // Takes ownership; the first child added is shown.
    void addWidget(QWidget *child);
    int count() const { return int(m_children.size()); }
    QWidget *widget(int index) const;
    QWidget *currentWidget() const { return widget(m_index); }
    int index() const { return m_index; }
    // An index out of range is ignored; the same index changes nothing.
    void setIndex(int index);

    // The stack's opacity now (1 at rest).
    qreal fade() const;
    // The horizontal offset now as a share of the width (0 at rest).
    qreal slide() const;
    bool isAnimating() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    void onTick();

    QList<QWidget *> m_children;
    // Each child sits in a slot of ours, which moves and fades, so that the child's own geometry
    // and effects stay untouched.
    QList<QWidget *> m_slots;
    int m_index = 0;
    qreal m_from = 0;
    AnimationController *m_controller;
    QPointer<PictureFade> m_effect;
};
