/*
 * Turns the palette in force into colours, text styles, box decorations and the tab marker.
 * Colours are read from the palette at each call, so a palette change needs no reset here. Text
 * styles pass through one shared memo, keyed by everything that sets their look, with the colour
 * already resolved. The memo owns the styles and destroys them when it is emptied, so a returned
 * reference is for immediate use and must not be stored.
 */
#include "ui/design/hub.h"

#include "ui/design/app_palette.h"
#include "ui/design/app_text.h"

#include <QPainter>

#include <map>
#include <memory>
#include <tuple>

namespace {

const AppPalette &pal()
{
    return AppPalette::current();
}

QColor hubColor(QRgb v)
{
    return QColor::fromRgba(v);
}

// kind, size, colour, weight, height (-1 = the font's own), text scale
using HubStyleKey = std::tuple<int, qreal, QRgb, int, qreal, qreal>;

std::map<HubStyleKey, std::unique_ptr<TextStyle>> &hubStyleMemo()
{
    static std::map<HubStyleKey, std::unique_ptr<TextStyle>> s_memo;
    return s_memo;
}

// A hit is returned on the key alone, so the key must describe the same style as the other
// arguments.
const TextStyle &memoised(const HubStyleKey &key, const QString &family, qreal size, int weight,
                          const QColor &color, qreal height)
{
    auto &m = hubStyleMemo();
    auto it = m.find(key);
    if (it != m.end())
        return *it->second;
    // Tested before inserting and only on a miss, so the memo can hold kMemoBound + 1 styles
    // before it is emptied. Clearing ends the life of every style handed out so far.
    if (int(m.size()) > Hub::kMemoBound)
        m.clear();
    auto style = std::make_unique<TextStyle>(
        TextStyle::make(family, size, weight, color, height, AppText::textScale()));
    return *m.emplace(key, std::move(style)).first->second;
}

// Keeps apart styles whose numbers agree, such as a caption and a body of size 12, weight 700 and
// height 1.3. The kind also stands in for the font family, which the key lacks: kNumber means
// Lilita, the others Nunito.
enum Kind { kTitle, kBody, kCaption, kNumber };

} // namespace

QColor Hub::bg() { return hubColor(pal().bg); }
QColor Hub::surface() { return hubColor(pal().surface); }
QColor Hub::surfaceHi() { return hubColor(pal().surfaceHi); }
QColor Hub::outline() { return hubColor(pal().outline); }
QColor Hub::text() { return hubColor(pal().text); }
QColor Hub::textDim() { return hubColor(pal().textDim); }
QColor Hub::gold() { return hubColor(pal().gold); }
QColor Hub::onGold() { return hubColor(pal().onGold); }
QColor Hub::accent() { return hubColor(pal().accent); }
QColor Hub::accentLight() { return hubColor(pal().accentLight); }
QColor Hub::onAccent() { return pal().isLight ? QColor(Qt::white) : hubColor(0xFF111114); }
QColor Hub::info() { return hubColor(pal().info); }
QColor Hub::infoSoft() { return hubColor(pal().infoSoft); }
QColor Hub::good() { return hubColor(pal().good); }
QColor Hub::goodSoft() { return hubColor(pal().goodSoft); }
QColor Hub::bad() { return hubColor(pal().bad); }
QColor Hub::badSoft() { return hubColor(pal().badSoft); }
QColor Hub::warn() { return hubColor(pal().warn); }
QColor Hub::warnSoft() { return hubColor(pal().warnSoft); }
QColor Hub::onBand() { return hubColor(pal().onBand); }
QColor Hub::onBandDim() { return hubColor(pal().onBandDim); }
QColor Hub::bandRaised() { return hubColor(pal().bandRaised); }

const TextStyle &Hub::title(qreal size, std::optional<QColor> color)
{
    // Sizes under 12 are raised before the key is built, so title(10) and title(12) share one
    // style.
    const qreal s = std::max<qreal>(size, 12);
    const QColor col = color.value_or(text());
    return memoised(HubStyleKey{kTitle, s, col.rgba(), 800, -1, AppText::textScale()}, fonts::kNunito, s,
                    800, col, 0);
}

const TextStyle &Hub::body(qreal size, std::optional<QColor> color, int weight,
                           std::optional<qreal> height)
{
    const qreal s = std::max<qreal>(size, 12);
    const QColor col = color.value_or(textDim());
    // Weights above 800 are capped, so 900 finds the same entry as 800.
    const int w = std::min(weight, 800);
    // A missing height is -1 in the key, but make receives 0 for it, as it does for any height
    // that is not positive.
    const qreal h = height.value_or(-1);
    return memoised(HubStyleKey{kBody, s, col.rgba(), w, h, AppText::textScale()}, fonts::kNunito, s, w,
                    col, h > 0 ? h : 0);
}

const TextStyle &Hub::caption(std::optional<QColor> color)
{
    const QColor col = color.value_or(textDim());
    return memoised(HubStyleKey{kCaption, 12, col.rgba(), 700, 1.3, AppText::textScale()}, fonts::kNunito,
                    12, 700, col, 1.3);
}

// Unlike title and body, the size is taken as given, with no minimum of 12.
const TextStyle &Hub::number(qreal size, std::optional<QColor> color)
{
    const QColor col = color.value_or(text());
    return memoised(HubStyleKey{kNumber, size, col.rgba(), 400, 1.05, AppText::textScale()},
                    fonts::kLilita, size, 400, col, 1.05);
}

// Maps any radius to one of three steps, with the lower bounds included: 16 gives 20, 12 gives 14
// and 10.5 gives 8.
qreal Hub::snapCardRadius(qreal radius)
{
    if (radius >= 16)
        return 20;
    if (radius >= 11)
        return 14;
    return 8;
}

BoxDecoration Hub::card(std::optional<QColor> color, qreal radius)
{
    BoxDecoration d;
    d.color = color.value_or(surface());
    d.radii = CornerRadii::all(snapCardRadius(radius));
    return d;
}

// An attached sheet rounds its top corners alone and has no shadow; a floating one shows all four
// edges, so it gets both all round.
BoxDecoration Hub::sheetDecoration(bool isFloating)
{
    BoxDecoration d;
    d.color = bg();
    if (!isFloating) {
        d.radii = CornerRadii::top(28);
        return d;
    }
    d.radii = CornerRadii::all(20);
    QColor shadow(Qt::black);
    // Black shows less against a dark background, so the dark palette's shadow is more opaque.
    shadow.setAlphaF(pal().isLight ? 0.12f : 0.4f);
    d.shadow = BoxShadow{shadow, 24, QPointF(0, 8), 0};
    return d;
}

int Hub::memoSizeForTesting()
{
    return int(hubStyleMemo().size());
}

// Invalidates every style reference obtained earlier, as emptying the memo in normal use does.
void Hub::clearMemoForTesting()
{
    hubStyleMemo().clear();
}

namespace AppTabs {

// Copies the gold of the moment, so an Indicator kept across a palette change still paints the old
// colour.
Indicator indicator()
{
    return Indicator{QColor::fromRgba(AppPalette::current().gold)};
}

void Indicator::paint(QPainter &p, const QRectF &tab) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The bar fills the tab's full width and ends on its bottom edge, so it adds nothing to the
    // tab's height.
    p.drawRoundedRect(QRectF(tab.left(), tab.bottom() - thickness, tab.width(), thickness), radius,
                      radius);
    p.restore();
}

} // namespace AppTabs
