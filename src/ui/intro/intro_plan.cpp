/*
 * Finds landing places for the splash parts and pairs each part with one. findCards walks the live
 * widget tree and returns card rectangles in overlay coordinates, and findIntroElements does the
 * same inside one card. fallbackCards and scatterArea compute rectangles from sizes alone.
 * planIntroFlights then works on plain rectangles: a single card with elements is split among its
 * elements, anything else sends parts to separate cards and scatters the rest. Both walks measure
 * current geometry, so the layout must be settled before they run.
 */
#include "ui/intro/intro_plan.h"

#include "data/engines/stable_random.h"
#include "data/engines/tolerance.h"
#include "ui/design/hub.h"

#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace app_intro {

namespace {

constexpr qreal kCardMinWidth = 96;
constexpr qreal kCardMinHeight = 48;
// A box about this tall or taller counts as background and is searched for cards inside it: with
// an overlay 800 high, that starts at 720.
constexpr qreal kBackgroundHeightShare = 0.9;
constexpr qreal kCardVisibleWidthShare = 0.6;
constexpr qreal kCardVisibleMinHeight = 32;
constexpr qreal kBoxElementMin = 24;
constexpr qreal kTextElementMinWidth = 40;
constexpr qreal kTextElementMinHeight = 12;
constexpr qreal kTextElementAlpha = 0.12;
constexpr qreal kTextElementRadius = 8;
constexpr qreal kFlightRadius = 22;

// Hidden subtrees (a stacked widget's other pages among them) and those faded to nothing are not
// on screen.
bool offStage(const QWidget *w)
{
    // Both walks stop at such a widget, so its children are never tested. A root that is itself a
    // window therefore yields no cards.
    if (w->isHidden() || w->isWindow())
        return true;
    const auto *effect = qobject_cast<const QGraphicsOpacityEffect *>(w->graphicsEffect());
    return effect && effect->isEnabled() && effect->opacity() == 0;
}

// The widget's bounds in the overlay's coordinates; empty when the two are in different windows.
QRectF boundsIn(const QWidget *w, const QWidget *overlay)
{
    const QWidget *window = w->window();
    if (overlay->window() != window)
        return {};
    // Both origins are mapped into the shared window and subtracted: a widget at (40, 120) under
    // an overlay at (0, 20) gives (40, 100). The result is not clipped.
    const QPointF topLeft = QPointF(w->mapTo(window, QPoint(0, 0))) - QPointF(overlay->mapTo(window, QPoint(0, 0)));
    return QRectF(topLeft, QSizeF(w->size()));
}

template <typename Visit>
void visitChildren(const QWidget *w, const QWidget *overlay, const Visit &visit)
{
    for (QObject *child : w->children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        // The overlay may sit in the tree being walked, and must not become a landing target
        // itself.
        if (widget && widget != overlay)
            visit(widget);
    }
}

bool byTopThenLeft(const QRectF &a, const QRectF &b)
{
    // The comparison is exact because std::stable_sort needs a consistent ordering, which a
    // tolerance could break when several tops lie close together.
    if (a.top() != b.top())
        return a.top() < b.top();
    return a.left() < b.left();
}

struct CardWalk {
    const QWidget *overlay;
    QRectF area;
    QList<IntroCard> cards;

    void visit(const QWidget *w)
    {
        // The limit applies in tree order, before sorting, so the cards kept are the first ones
        // met, not necessarily the topmost.
        if (cards.size() >= kMaxCards || offStage(w))
            return;
        const std::optional<SurfaceLook> look = surfaceLookOf(w);
        if (look && isCard(*look)) {
            const QRectF bounds = boundsIn(w, overlay);
            if (tolerance::geq(bounds.width(), kCardMinWidth) && tolerance::geq(bounds.height(), kCardMinHeight) &&
                tolerance::lt(bounds.height(), kBackgroundHeightShare * area.height())) {
                const QRectF visible = bounds & area;
                // A card mostly scrolled out is dropped: one 300 wide needs at least 180 of its
                // width inside the overlay, and 32 of its height.
                if (tolerance::geq(visible.width(), kCardVisibleWidthShare * bounds.width()) &&
                    tolerance::geq(visible.height(), kCardVisibleMinHeight))
                    cards.append({visible, const_cast<QWidget *>(w)});
                // A box of card size ends the descent even when too little of it shows, so cards
                // nested in it are never listed separately.
                return;
            }
        }
        visitChildren(w, overlay, [this](const QWidget *child) { visit(child); });
    }
};

struct ElementWalk {
    const QWidget *overlay;
    QRectF area;
    QList<IntroElement> elements;

    // A laid-out widget of at least the size whose bounds overlap the overlay.
    bool fits(const QRectF &bounds, qreal minWidth, qreal minHeight) const
    {
        return tolerance::geq(bounds.width(), minWidth) && tolerance::geq(bounds.height(), minHeight) &&
               bounds.intersects(area);
    }

    void visit(const QWidget *w)
    {
        if (elements.size() >= kMaxElements || offStage(w))
            return;
        const std::optional<SurfaceLook> look = surfaceLookOf(w);
        if (look) {
            const QRectF bounds = boundsIn(w, overlay);
            switch (look->kind) {
            case SurfaceLook::Kind::box:
                // A box with only a gradient has no single colour to offer, so surfaceHi stands
                // in. A box that is too small or unpainted is passed through to its children.
                if ((look->color.isValid() || look->gradient) && fits(bounds, kBoxElementMin, kBoxElementMin)) {
                    elements.append({bounds, look->color.isValid() ? look->color : Hub::surfaceHi(), look->radius, false});
                    return;
                }
                break;
            case SurfaceLook::Kind::text:
                if (fits(bounds, kTextElementMinWidth, kTextElementMinHeight)) {
                    QColor ink = Hub::text();
                    ink.setAlphaF(kTextElementAlpha);
                    elements.append({bounds, ink, kTextElementRadius, true});
                }
                // Text ends the descent whether or not it was large enough to be kept.
                return;
            }
        }
        visitChildren(w, overlay, [this](const QWidget *child) { visit(child); });
    }
};

// Takes four draws in a fixed order: width, height, left, top. With an area of 368 by 600 at (16,
// 88), a widest card of 300 and every draw 0.5, the result is 202.5 by 96 at (98.75, 340). Capping
// the size to the area keeps the rectangle inside it.
QRectF scatterTarget(const QRectF &area, qreal widestCard, const RandomSource &random)
{
    const double r1 = random();
    const double r2 = random();
    const double r3 = random();
    const double r4 = random();
    const qreal w = std::min(area.width(), widestCard * (0.45 + 0.45 * r1));
    const qreal h = std::min(area.height(), 64 + 64 * r2);
    return {area.left() + (area.width() - w) * r3, area.top() + (area.height() - h) * r4, w, h};
}

// The flight of the parts named (in IntroSplash::parts order); none when no part has such a name.
std::optional<IntroFlight> flightOf(const QStringList &names, const QList<QRectF> &partRects,
                                    const QList<IntroPartSpec> &specs)
{
    IntroFlight flight;
    std::optional<QRgb> lead;
    // Specs and rectangles are matched by position, so both lists must follow the same order; the
    // shorter one sets the limit.
    for (qsizetype i = 0; i < specs.size() && i < partRects.size(); ++i) {
        if (!names.contains(specs[i].name))
            continue;
        flight.parts.append(int(i));
        flight.from = flight.from.isNull() ? partRects[i] : flight.from.united(partRects[i]);
        // The part named first leads; without it, the first part found.
        if (!lead || specs[i].name == names.first())
            lead = specs[i].colour;
    }
    if (flight.parts.isEmpty())
        return std::nullopt;
    // The lead is set here, since the first matching part always fills it.
    flight.color = QColor::fromRgba(*lead);
    return flight;
}

QList<IntroFlight> planSingleCard(const QRectF &card, const QList<IntroElement> &elements,
                                  const QList<QRectF> &partRects, const QList<IntroPartSpec> &specs)
{
    // The arrow goes to the first element that is not text, or to the first element when all are
    // text. The list must not be empty, which planIntroFlights checks.
    qsizetype leadIndex = 0;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (!elements[i].isText) {
            leadIndex = i;
            break;
        }
    }
    const IntroElement &lead = elements[leadIndex];
    QList<IntroElement> others;
    for (qsizetype i = 0; i < elements.size() && others.size() < 4; ++i) {
        if (i != leadIndex)
            others.append(elements[i]);
    }
    const qsizetype m = others.size();
    const QStringList bars{QStringLiteral("bar1"), QStringLiteral("bar2"), QStringLiteral("bar3"), QStringLiteral("bar4")};

    QList<IntroFlight> flights;
    QStringList containerNames{QStringLiteral("rim"), QStringLiteral("panel")};
    // With no element left for the bars, they join the rim and panel in the container flight.
    if (m == 0)
        containerNames += bars;
    if (std::optional<IntroFlight> container = flightOf(containerNames, partRects, specs)) {
        container->to = card;
        container->radius = kFlightRadius;
        container->container = true;
        flights.append(*container);
    }
    const auto onto = [&](const QStringList &names, const IntroElement &element) {
        if (std::optional<IntroFlight> flight = flightOf(names, partRects, specs)) {
            flight->to = element.rect;
            flight->end = element.color;
            flight->radius = element.radius;
            flights.append(*flight);
        }
    };
    onto({QStringLiteral("arrow")}, lead);
    // Shares four bars among m elements by integer division, at least one each as m is at most 4.
    // For m = 3, bar1 and bar2 go alone and bar3 and bar4 share the last element.
    for (qsizetype i = 0; i < m; ++i)
        onto(bars.mid(4 * i / m, 4 * (i + 1) / m - 4 * i / m), others[i]);
    return flights;
}

} // namespace

bool isCard(const SurfaceLook &look)
{
    if (look.kind != SurfaceLook::Kind::box || look.radius <= 0)
        return false;
    // A gradient qualifies whatever the colour; a flat colour needs an alpha above one half, so
    // 128 of 255 passes and 127 does not.
    return look.gradient || (look.color.isValid() && look.color.alphaF() > 0.5);
}

QList<IntroCard> findCards(const QWidget *root, const QWidget *overlay)
{
    if (!root || !overlay)
        return {};
    CardWalk walk{overlay, QRectF(QPointF(0, 0), QSizeF(overlay->size())), {}};
    walk.visit(root);
    // Sorting decides which part gets which card, because planIntroFlights hands cards out in list
    // order.
    std::stable_sort(walk.cards.begin(), walk.cards.end(),
                     [](const IntroCard &a, const IntroCard &b) { return byTopThenLeft(a.rect, b.rect); });
    return walk.cards;
}

QList<IntroElement> findIntroElements(const QWidget *card, const QWidget *overlay)
{
    if (!card || !overlay)
        return {};
    ElementWalk walk{overlay, QRectF(QPointF(0, 0), QSizeF(overlay->size())), {}};
    // Starts at the children, because the card's own box would otherwise match first and end the
    // walk.
    visitChildren(card, overlay, [&walk](const QWidget *child) { walk.visit(child); });
    std::stable_sort(walk.elements.begin(), walk.elements.end(),
                     [](const IntroElement &a, const IntroElement &b) { return byTopThenLeft(a.rect, b.rect); });
    return walk.elements;
}

QList<QRectF> fallbackCards(const QSizeF &size, const QMarginsF &insets)
{
    const qreal width = std::min(size.width() - 32, qreal(520));
    if (width <= 0)
        return {};
    QList<QRectF> cards;
    qreal top = insets.top() + 96;
    for (const qreal height : {150.0, 120.0, 170.0}) {
        // In a height of 500 without insets the cards end at 246 and 380; the third would end at
        // 564, past the limit of 476, so two are returned.
        if (top + height > size.height() - 24)
            break;
        cards.append(QRectF((size.width() - width) / 2, top, width, height));
        top += height + 14;
    }
    return cards;
}

QRectF scatterArea(const QSizeF &size, const QMarginsF &insets)
{
    const qreal top = insets.top() + 88;
    // The lower bound keeps the area at least 112 high in a short window.
    const qreal bottom = std::max(insets.top() + 200, size.height() - insets.bottom() - 88);
    return QRectF(QPointF(16, top), QPointF(size.width() - 16, bottom));
}

QList<IntroFlight> planIntroFlights(const QRectF &scatter, const QList<QRectF> &cards,
                                    const QList<IntroElement> &elements, const QList<QRectF> &partRects,
                                    const QList<IntroPartSpec> &specs, const RandomSource &random)
{
    if (cards.isEmpty())
        return {};
    // A single card without elements goes on below: the rim takes it and the other parts scatter.
    if (cards.size() == 1 && !elements.isEmpty())
        return planSingleCard(cards.first(), elements, partRects, specs);

    qsizetype main = 0;
    qreal widest = 0;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        // The strict comparison keeps the earlier card when areas are equal.
        if (cards[i].width() * cards[i].height() > cards[main].width() * cards[main].height())
            main = i;
        widest = std::max(widest, cards[i].width());
    }
    QList<QRectF> queue;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (i != main)
            queue.append(cards[i]);
    }
    QList<IntroFlight> flights;
    // This order sets who gets a card first. With three cards, the arrow and bar1 take the two
    // smaller ones, bar2 to bar4 and the panel scatter, and the rim takes the largest, which is
    // never queued.
    for (const char *name : {"arrow", "bar1", "bar2", "bar3", "bar4", "panel", "rim"}) {
        std::optional<IntroFlight> flight = flightOf({QString::fromLatin1(name)}, partRects, specs);
        if (!flight)
            continue;
        flight->radius = kFlightRadius;
        if (qstrcmp(name, "rim") == 0) {
            flight->to = cards[main];
            flight->container = true;
        } else if (!queue.isEmpty()) {
            flight->to = queue.takeFirst();
        } else {
            flight->to = scatterTarget(scatter, widest, random);
        }
        flights.append(*flight);
    }
    return flights;
}

RandomSource launchRandom()
{
    const auto seed = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      std::uint64_t(QDateTime::currentMSecsSinceEpoch());
    // Shared ownership lets copies of the returned function advance one generator instead of
    // repeating the same sequence.
    auto generator = std::make_shared<stable_random::SplitMix64>(seed);
    // The top 53 bits fit a double exactly, so the result stays below 1: an output of 2^63 becomes
    // 2^52, then 0.5.
    return [generator] { return double(generator->next() >> 11) * 0x1.0p-53; };
}

} // namespace app_intro
