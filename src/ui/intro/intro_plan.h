#pragma once

// Where the pieces of the intro splash land: the cards of the first screen laid out under the
// intro (and, for a single card, the coloured elements inside it), read once from the widget tree
// through SurfaceLook, and the plan of flights from the icon onto them. Nothing here changes what
// is on screen; the planning itself is pure over rectangles with an injected random source.

#include "ui/design/surface_look.h"
#include "ui/intro/intro_splash.h"

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class QWidget;

// One piece, or a group of pieces, on its way.
struct IntroFlight {
    QList<int> parts; // indexes into IntroSplash::parts, in that list's order
    QRectF from;      // the union of those parts' rectangles in the icon, at icon scale 1
    QRectF to;        // where it lands, in overlay coordinates
    QColor color;     // the lead part's colour
    std::optional<QColor> end; // the colour of the element it lands on; none: Hub::surface
    qreal radius = 22;         // corner radius at arrival
    bool container = false;    // the flight that becomes the whole card
};

// A visible element inside the single card of the first screen.
struct IntroElement {
    QRectF rect; // in overlay coordinates, not clipped
    QColor color;
    qreal radius = 0;
    bool isText = false;
};

struct IntroCard {
    QRectF rect; // the visible part, in overlay coordinates
    QPointer<QWidget> widget;
};

namespace app_intro {

// Draws a number in [0, 1) at each call.
using RandomSource = std::function<double()>;

inline constexpr int kMaxCards = 12;
inline constexpr int kMaxElements = 6;

// Up to 12 cards of the tree under root (root included), visible through overlay, sorted by top
// then left. Hidden subtrees and those under a zero opacity are skipped.
QList<IntroCard> findCards(const QWidget *root, const QWidget *overlay);
// Whether a look is a card's: a rounded box with a gradient or a mostly opaque colour.
bool isCard(const SurfaceLook &look);
// Up to 6 elements among the card's descendants (not the card itself), sorted by top then left.
QList<IntroElement> findIntroElements(const QWidget *card, const QWidget *overlay);
// Up to three centred stand-in cards for a screen without any.
QList<QRectF> fallbackCards(const QSizeF &size, const QMarginsF &insets);
// Where pieces without a target land.
QRectF scatterArea(const QSizeF &size, const QMarginsF &insets);

QList<IntroFlight> planIntroFlights(const QRectF &scatter, const QList<QRectF> &cards,
                                    const QList<IntroElement> &elements, const QList<QRectF> &partRects,
                                    const QList<IntroPartSpec> &specs, const RandomSource &random);

// A source seeded from the clock: the scattered pieces land elsewhere at every launch.
RandomSource launchRandom();

} // namespace app_intro
