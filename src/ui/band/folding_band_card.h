#pragma once

// FoldingBandCard: a summary card on the band that collapses into a one-line compact row as the
// band folds. At t (the animation's value, clamped) the body shows through Fold(1 − t) and the
// compact row through Fold(t):
//
//   ┌─ card (bandRaised, cardRadius) ───────────────────────┐
//   │ cardPadH   top lerp(cardPadTopOpen, cardPadTopFolded)  │
//   │   Fold(1 − t, body)        (taking the rest with fill) │
//   │   Fold(t, compact)                                     │
//   │            bottom lerp(cardPadBottomOpen, …Folded)     │
//   └────────────────────────────────────────────────────────┘
//
// With onTap the card gives the standard press feedback (Pressable, cardPressScale); without it
// the card is inert. A card shown outside a folding band takes an animation stopped at 0.

#include "ui/design/band_style.h"

#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <functional>

class AnimationController;
class Pressable;
class QVBoxLayout;

namespace band_fold {

// Shows its child at a fraction of its height: laid out at full height, aligned to the top,
// clipped to factor × height and faded by easeIn(factor); while faded the child takes no pointer. At or below foldHiddenAt the child takes
// no space and is neither painted nor hit-tested, but stays in place with its state.
class Fold : public QWidget {
    Q_OBJECT

public:
    // Owns child.
    Fold(QWidget *child, qreal factor, const BandStyle &st = BandStyle::standard(), QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    qreal factor() const { return m_factor; }
    void setFactor(qreal factor);
    bool childHidden() const;
    // The child's opacity now (1 without fading).
    qreal opacity() const;
    // The child's full height at the width.
    int childHeight(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Where the child waits while its picture is faded in its place.
    static constexpr int kAway = -100000;

    bool fading() const;
    void placeChild();

    const BandStyle &m_st;
    QWidget *m_child;
    qreal m_factor = -1;
};

} // namespace band_fold

class FoldingBandCard : public QWidget {
    Q_OBJECT

public:
    // Owns body and compact. animation: normally the fold's controller.
    FoldingBandCard(AnimationController *animation, QWidget *body, QWidget *compact,
                    std::function<void()> onTap = {}, bool fillBody = false,
                    const BandStyle &st = BandStyle::standard(), QWidget *parent = nullptr);

    qreal t() const { return m_t; }
    QMarginsF padding() const;
    band_fold::Fold *bodyFold() const { return m_bodyFold; }
    band_fold::Fold *compactFold() const { return m_compactFold; }
    Pressable *pressable() const { return m_pressable; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    void follow(qreal value);

    const BandStyle &m_st;
    QPointer<AnimationController> m_animation;
    qreal m_t = -1;
    QWidget *m_surface;
    QVBoxLayout *m_column;
    band_fold::Fold *m_bodyFold;
    band_fold::Fold *m_compactFold;
    Pressable *m_pressable;
};
