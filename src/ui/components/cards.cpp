/*
 * Arranges each card part once, in its constructor, with a box layout, and paints by hand the
 * rounded surfaces and the hairline. Layout spacing is 0 throughout, and gaps are added next to
 * the optional part they belong to, so an absent part leaves no hole. Colours and text styles go
 * to the icons and labels as callbacks, so a palette change needs only the repaint that every
 * constructor here subscribes to, not a rebuild. The two rounded surfaces also describe themselves
 * through surfaceLook, which has to agree with what their paintEvent draws.
 */
#include "ui/components/cards.h"

#include "ui/components/fit_text.h"

#include "ui/design/app_palette.h"
#include "ui/design/app_text.h"
#include "ui/design/component_styles.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace components {

QMargins contentCardPadding()
{
    return CardStyle::standard().contentPadding;
}

QMargins listCardPadding()
{
    return CardStyle::standard().listPadding;
}

} // namespace components

namespace {

constexpr int kCardRowPadding = 14;
const QString kLockIcon = QStringLiteral("lock_outline_rounded");

// The widget is the connection's context object, so Qt drops the connection when the widget dies
// and the lambda never runs on a deleted one.
void repaintCardOnPalette(QWidget *w)
{
    QObject::connect(&UiEvents::instance(), &UiEvents::paletteChanged, w, [w] { w->update(); });
}

void paintTopHairline(QPainter &p, const QWidget &w)
{
    p.fillRect(QRectF(0, 0, w.width(), 1), Hub::outline());
}

} // namespace

// A null child gives an empty card that still keeps its padding; otherwise the layout reparents
// the child to the card.
AppCard::AppCard(QWidget *child, QMargins padding, TapFn onTap, QWidget *parent)
    : TapSurface(std::move(onTap), kRadius, parent), m_child(child), m_padding(padding)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(padding);
    box->setSpacing(0);
    if (child)
        box->addWidget(child);
    repaintCardOnPalette(this);
}

// Same colour and radius as paintEvent below; change both together.
std::optional<SurfaceLook> AppCard::surfaceLook() const
{
    return SurfaceLook{SurfaceLook::Kind::box, Hub::surface(), false, kRadius};
}

void AppCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(shape, Hub::surface());
}

CardHeader::CardHeader(Fields f, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (f.leading) {
        row->addWidget(f.leading, 0, Qt::AlignVCenter);
        row->addSpacing(10);
    } else if (!f.icon.isEmpty()) {
        // Calling an empty std::function throws, so the default colour is put in before the icon
        // gets it.
        components::ColorFn color = f.iconColor ? f.iconColor : components::ColorFn([] { return Hub::textDim(); });
        m_icon = new GlyphIcon(f.icon, 20, std::move(color), this);
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
        row->addSpacing(10);
    }
    m_title = new TextLabel(std::move(f.title), []() -> const TextStyle & { return Hub::body(15, Hub::text(), 700); },
                            this);
    // A long title stays on one line, so it cannot make the row taller. Its stretch of 1 takes the
    // width left over: in a 300 px row with a 20 px icon, a 40 px trailing widget and the chevron,
    // that is 300 - 30 - 48 - 26 = 196 px.
    m_title->setMaxLines(1);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    if (f.trailing) {
        row->addSpacing(8);
        row->addWidget(f.trailing, 0, Qt::AlignVCenter);
    }
    if (f.chevron) {
        // This gap is added with or without a trailing widget.
        row->addSpacing(4);
        m_chevron = new GlyphIcon(QStringLiteral("chevron_right_rounded"), 22, [] { return Hub::textDim(); }, this);
        row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    }
    repaintCardOnPalette(this);
}

SectionHeader::SectionHeader(components::TextFn title, QWidget *trailing, bool first, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    // The space is part of the widget's own height: a 24 px title makes it 68 px tall, or 36 px
    // when first.
    row->setContentsMargins(0, first ? 0 : kSpaceAbove, 0, kSpaceBelow);
    row->setSpacing(0);
    m_title = new TextLabel(std::move(title), []() -> const TextStyle & { return AppText::title(Hub::text()); }, this);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    repaintCardOnPalette(this);
}

CardLink::CardLink(components::TextFn label, TapFn onTap, QWidget *parent) : TapSurface(std::move(onTap), 0, parent)
{
    auto *row = new QHBoxLayout(this);
    // The top margin keeps the label clear of the hairline, which is painted in the first pixel
    // row of this widget.
    row->setContentsMargins(0, kCardRowPadding, 0, 2);
    row->setSpacing(0);
    m_label = new TextLabel(std::move(label), []() -> const TextStyle & { return AppText::body(Hub::text(), true); },
                            this);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    row->addWidget(new GlyphIcon(QStringLiteral("chevron_right_rounded"), 22, [] { return Hub::textDim(); }, this), 0,
                   Qt::AlignVCenter);
    repaintCardOnPalette(this);
}

void CardLink::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintTopHairline(p, *this);
}

// The locked flag only adds the corner icon; onTap reaches the base class either way. The height
// adds up to 18 + 26 + 24 + title + 18, so a 20 px title needs 106 px and the minimum lifts that
// to 116, while a 40 px title gives 126.
ExploreTile::ExploreTile(const QString &icon, components::TextFn title, TapFn onTap, bool locked, QWidget *parent)
    : TapSurface(std::move(onTap), kRadius, parent)
{
    setMinimumHeight(kMinHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(0);
    // Created without a parent because the tile already has its layout; addLayout below hands it
    // to the column.
    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    m_icon = new GlyphIcon(icon, 26, [] {
        const AppPalette &pal = AppPalette::current();
        return AppPalette::color(pal.isLight ? pal.accent : pal.gold);
    }, this);
    top->addWidget(m_icon, 0, Qt::AlignTop);
    top->addStretch(1);
    // Names are compared after glyphName, so another name for the same glyph also counts as the
    // lock and is not shown twice.
    if (locked && icons::glyphName(icon) != icons::glyphName(kLockIcon)) {
        m_lock = new GlyphIcon(kLockIcon, 18, [] {
            QColor c = AppPalette::color(AppPalette::current().onTile);
            // Replaces the alpha of the palette colour, it does not multiply it.
            c.setAlphaF(0.7f);
            return c;
        }, this);
        top->addWidget(m_lock, 0, Qt::AlignTop);
    }
    column->addLayout(top);
    column->addSpacing(24);
    // Height beyond the fixed 24 px gap goes here, which keeps the title at the bottom when the
    // tile is stretched.
    column->addStretch(1);
    // Narrow tiles shrink a long word rather than break it.
    m_title = new WordFitText(std::move(title), []() -> const TextStyle & {
        return Hub::body(16, AppPalette::color(AppPalette::current().onTile), 800, 1.25);
    }, this);
    column->addWidget(m_title);
    repaintCardOnPalette(this);
}

std::optional<SurfaceLook> ExploreTile::surfaceLook() const
{
    return SurfaceLook{SurfaceLook::Kind::box, AppPalette::color(AppPalette::current().tile), false, kRadius};
}

// Fills the full rectangle with the colour and radius that surfaceLook reports.
void ExploreTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(shape, AppPalette::color(AppPalette::current().tile));
}

EmptyNote::EmptyNote(const QString &icon, components::TextFn text, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Aligned to the top so that the icon stays beside the first line when the text wraps.
    row->addWidget(new GlyphIcon(icon, 22, [] { return Hub::textDim(); }, this), 0, Qt::AlignTop);
    row->addSpacing(12);
    m_text = new TextLabel(std::move(text), []() -> const TextStyle & { return AppText::body(Hub::textDim()); }, this);
    row->addWidget(m_text, 1, Qt::AlignTop);
    repaintCardOnPalette(this);
}
