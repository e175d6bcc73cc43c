/*
 * Builds two sheets: one explains a single metric, the other lists a card for each metric of the
 * clan or player set. The openers at the end choose the sheet's look and height and hand
 * showHubSheet a builder that creates the content widget. Texts are fixed when the content is
 * built, whereas the Hub colours inside it come from callbacks read at paint time, so a palette
 * change needs a repaint and no rebuild.
 */
#include "ui/hub/metric_sheets.h"

#include "core/l10n.h"
#include "ui/components/clear_scroll.h"
#include "ui/design/hub.h"
#include "ui/design/surface_look.h"
#include "ui/design/ui_events.h"
#include "ui/nav/hub_sheet.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/tap_surface.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {


// Replaces the alpha rather than multiplying it, so the result does not depend on how opaque c
// was.
QColor sheetAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(a));
    return c;
}

// A filled box with corners; its layout holds the content. With a tap action the whole box is the
// ink area.
class SheetFill : public TapSurface {
public:
    // color must hold a callable, since painting calls it unchecked. The radius goes to the base
    // class as well as to the fill, so both work with the same corners. Without onTap the box
    // serves as plain decoration.
    SheetFill(std::function<QColor()> color, qreal radius, TapFn onTap = {}, QWidget *parent = nullptr)
        : TapSurface(std::move(onTap), radius, parent), m_color(std::move(color)), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.fillPath(shape, m_color());
    }

private:
    std::function<QColor()> m_color;
    qreal m_radius;
};

// A Hub::card of the given colour and radius (snapped as Hub::card snaps it).
class SheetCard : public QWidget, public SurfaceLookSource {
public:
    SheetCard(std::function<QColor()> color, qreal radius, QWidget *parent = nullptr)
        : QWidget(parent), m_color(std::move(color)), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Hub::card(m_color(), m_radius).paint(p, QRectF(rect()));
    }

public:
    std::optional<SurfaceLook> surfaceLook() const override
    {
        // Builds the same decoration as paintEvent, so the reported look matches what is drawn.
        // The radius is read back from the card because Hub::card may have snapped it, and one
        // corner is enough as the card is made from a single radius.
        const BoxDecoration card = Hub::card(m_color(), m_radius);
        return SurfaceLook{SurfaceLook::Kind::box, card.color, false, card.radii.topLeft};
    }

private:
    std::function<QColor()> m_color;
    qreal m_radius;
};

// The stretches on both sides keep the bar centred at any sheet width. The row is returned without
// a parent and is owned once the caller adds it to a layout.
QWidget *sheetHandle()
{
    auto *bar = new SheetFill([] { return Hub::outline(); }, 4);
    bar->setFixedSize(44, 4);
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch(1);
    l->addWidget(bar);
    l->addStretch(1);
    return row;
}

// The string is captured by value, so the label gives the same text for as long as it lives; a new
// language shows only in a newly built sheet. The style callback returns a reference, so it must
// refer to a style that outlives the call.
TextLabel *sheetText(const QString &s, std::function<const TextStyle &()> style)
{
    return new TextLabel([s] { return s; }, std::move(style));
}

QWidget *sheetCloseButton(QWidget *sheet)
{
    // The fill is invisible and serves as a 40 px round tap area about a 24 px glyph. The callback
    // passes on the sheet's content widget, not the button, and that widget must still exist when
    // the tap comes; it does, because the button sits inside it.
    auto *button = new SheetFill([] { return QColor(Qt::transparent); }, 20, [sheet] { closeHubSheet(sheet); });
    button->setFixedSize(40, 40);
    auto *l = new QHBoxLayout(button);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new GlyphIcon(QStringLiteral("close_rounded"), 24, [] { return Hub::textDim(); }), 0, Qt::AlignCenter);
    button->setObjectName(QStringLiteral("sheet_close"));
    return button;
}

} // namespace

// --- Metric info sheet

MetricInfoSheet::MetricInfoSheet(Fields fields, QWidget *parent) : QWidget(parent), m_fields(std::move(fields))
{
    // This colour is a plain value that the callbacks below copy, so it stays the same when the
    // palette changes, unlike the Hub colours.
    const QColor color = m_fields.color;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 14, 20, 24);
    // With no automatic spacing, each vertical gap is exactly the addSpacing between two blocks.
    column->setSpacing(0);
    column->addWidget(sheetHandle());
    column->addSpacing(18);

    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    auto *tile = new SheetFill([color] { return sheetAlpha(color, 0.15); }, 14);
    tile->setFixedSize(48, 48);
    auto *tl = new QHBoxLayout(tile);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(new GlyphIcon(m_fields.icon, 26, [color] { return color; }), 0, Qt::AlignCenter);
    header->addWidget(tile, 0, Qt::AlignVCenter);
    header->addSpacing(14);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    // The return type has to be spelled out in these lambdas. Left to deduction, it would be a
    // TextStyle by value, and the std::function would return a reference to a temporary.
    titles->addWidget(sheetText(m_fields.title, []() -> const TextStyle & { return Hub::title(18); }));
    titles->addWidget(sheetText(m_fields.subtitle, [color]() -> const TextStyle & { return Hub::body(12, color); }));
    // The titles take all the spare width, which pushes the close button to the right edge.
    header->addLayout(titles, 1);
    // In showMetricInfoSheet this widget is the content of a scroll area, so closeHubSheet
    // receives a widget nested inside what the builder returned. In MetricsGuide it receives the
    // returned widget itself.
    header->addWidget(sheetCloseButton(this), 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(18);

    const auto heading = []() -> const TextStyle & { return Hub::body(11, Hub::textDim(), 900); };
    column->addWidget(sheetText(L10n::tr("O que significa", "What it means", "Qué significa"), heading));
    column->addSpacing(6);
    auto *description = sheetText(m_fields.description, []() -> const TextStyle & { return Hub::body(14, Hub::text(), 600); });
    description->setObjectName(QStringLiteral("metric_description"));
    column->addWidget(description);
    column->addSpacing(18);
    column->addWidget(sheetText(L10n::tr("Fórmula de cálculo", "Calculation formula", "Fórmula de cálculo"), heading));
    column->addSpacing(6);
    auto *formulaBox = new SheetCard([] { return Hub::surfaceHi(); }, 14);
    auto *fl = new QHBoxLayout(formulaBox);
    fl->setContentsMargins(14, 12, 14, 12);
    fl->setSpacing(0);
    fl->addWidget(new GlyphIcon(QStringLiteral("calculate_outlined"), 20, [] { return Hub::textDim(); }), 0,
                  Qt::AlignVCenter);
    fl->addSpacing(10);
    fl->addWidget(sheetText(m_fields.formula, []() -> const TextStyle & { return Hub::title(13, Hub::accent()); }), 1);
    column->addWidget(formulaBox);
    column->addSpacing(16);

    auto *sense = new QHBoxLayout;
    sense->setSpacing(0);
    // The icon name is picked once, but the colour is asked for through this, so the arrow follows
    // the palette. Capturing this works because the glyph lives inside this widget.
    auto *senseGlyph = new GlyphIcon(senseIcon(), 18, [this] { return senseColor(); });
    senseGlyph->setObjectName(QStringLiteral("metric_sense_icon"));
    sense->addWidget(senseGlyph, 0, Qt::AlignVCenter);
    sense->addSpacing(8);
    auto *senseLabel = sheetText(senseText(), [this]() -> const TextStyle & { return Hub::body(12, senseColor()); });
    senseLabel->setObjectName(QStringLiteral("metric_sense"));
    sense->addWidget(senseLabel, 1);
    column->addLayout(sense);
    column->addSpacing(20);

    auto *gotIt = new SheetFill([] { return Hub::gold(); }, 16, [this] { closeHubSheet(this); });
    // Only the height is fixed, so the button spans the column's width.
    gotIt->setFixedHeight(46);
    auto *gl = new QHBoxLayout(gotIt);
    auto *gotItLabel = sheetText(L10n::tr("Entendi", "Got it", "Entendido"),
                            []() -> const TextStyle & { return Hub::title(14, Hub::onGold()); });
    gotItLabel->setAlignment(Qt::AlignCenter);
    gl->addWidget(gotItLabel, 0, Qt::AlignCenter);
    gotIt->setObjectName(QStringLiteral("metric_got_it"));
    column->addWidget(gotIt);
    // qOverload<> selects the update() without arguments; QWidget has several overloads and the
    // plain name would be ambiguous.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
}

QString MetricInfoSheet::senseIcon() const
{
    return m_fields.higherIsBetter ? QStringLiteral("trending_up_rounded") : QStringLiteral("trending_down_rounded");
}

QString MetricInfoSheet::senseText() const
{
    return m_fields.higherIsBetter
               ? L10n::tr("Quanto maior este valor, melhor o desempenho.", "Higher values indicate better performance.",
                          "Valores más altos indican mejor rendimiento.")
               : L10n::tr("Quanto menor este valor, melhor o desempenho.", "Lower values indicate better performance.",
                          "Valores más bajos indican mejor rendimiento.");
}

QColor MetricInfoSheet::senseColor() const
{
    // The colour tells the direction of the metric, not the quality of a result: a metric where
    // lower is better shows Hub::bad() here, and the sheet knows no measured value.
    return m_fields.higherIsBetter ? Hub::good() : Hub::bad();
}

void MetricInfoSheet::paintEvent(QPaintEvent *)
{
    // The sheet's own surface paints the background.
}

// --- Metrics guide

namespace {

QWidget *metricCard(HubMetric metric)
{
    auto *card = new SheetCard([] { return Hub::surfaceHi(); }, 16);
    // The index makes the name distinct for each metric: index 3 gives metric_card_3.
    card->setObjectName(QStringLiteral("metric_card_") + QString::number(metric.index()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    auto *circle = new SheetFill([] { return sheetAlpha(Hub::accent(), 0.15); }, 14);
    // Radius 14 on a 28 px square gives a full circle, and the 6 px margins leave exactly the 16
    // px that the glyph needs.
    circle->setFixedSize(28, 28);
    auto *cl = new QHBoxLayout(circle);
    cl->setContentsMargins(6, 6, 6, 6);
    cl->addWidget(new GlyphIcon(metric.icon(), 16, [] { return Hub::accent(); }));
    top->addWidget(circle, 0, Qt::AlignVCenter);
    top->addSpacing(8);
    top->addWidget(sheetText(metric.label(), []() -> const TextStyle & { return Hub::title(14, Hub::text()); }), 1);
    auto *pill = new SheetFill([] { return sheetAlpha(Hub::accent(), 0.15); }, 8);
    auto *pl = new QHBoxLayout(pill);
    pl->setContentsMargins(8, 3, 8, 3);
    auto *pillText = sheetText(metric.subtitle(), []() -> const TextStyle & { return Hub::title(11, Hub::accent()); });
    // The subtitle stays on one line, while the label beside it has the stretch and takes the
    // remaining width.
    pillText->setMaxLines(1);
    pl->addWidget(pillText);
    top->addWidget(pill, 0, Qt::AlignVCenter);
    column->addLayout(top);
    column->addSpacing(8);
    column->addWidget(sheetText(metric.description(), []() -> const TextStyle & { return Hub::body(13, Hub::text()); }));
    column->addSpacing(10);
    auto *formula = new SheetFill([] { return Hub::surface(); }, 10);
    auto *fl = new QHBoxLayout(formula);
    fl->setContentsMargins(10, 8, 10, 8);
    fl->setSpacing(0);
    // Aligned to the top so that the glyph stays beside the first line when a long formula wraps.
    fl->addWidget(new GlyphIcon(QStringLiteral("functions_rounded"), 16, [] { return Hub::accent(); }), 0, Qt::AlignTop);
    fl->addSpacing(8);
    fl->addWidget(sheetText(metric.calculation(), []() -> const TextStyle & { return Hub::body(11, Hub::accent(), 800); }), 1);
    column->addWidget(formula);
    return card;
}

} // namespace

// Only the cards go into the scroll area. The handle and the header with its close button stay
// above it and remain in reach however far the list is scrolled.
MetricsGuide::MetricsGuide(bool isClan, bool floating, QWidget *parent)
    : QWidget(parent), m_metrics(isClan ? HubMetric::clanSet() : HubMetric::playerSet()), m_floating(floating)
{
    auto *outer = new QVBoxLayout(this);
    // Floating, the panel keeps 16 px at the sides and 16 + 12 below.
    outer->setContentsMargins(floating ? 16 : 0, 0, floating ? 16 : 0, floating ? 28 : 0);
    // A plain container that paints nothing of its own; the guide's paintEvent draws the
    // background behind it, using its geometry.
    m_panel = new QWidget(this);
    m_panel->setMaximumWidth(kMaxWidth);
    outer->addWidget(m_panel, 1, Qt::AlignHCenter);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(20, 14, 20, floating ? 16 : 28);
    column->setSpacing(0);
    column->addWidget(sheetHandle());
    column->addSpacing(14);
    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    auto *tile = new SheetFill([] { return sheetAlpha(Hub::accent(), 0.15); }, 12);
    auto *tl = new QHBoxLayout(tile);
    tl->setContentsMargins(9, 9, 9, 9);
    tl->addWidget(new GlyphIcon(QStringLiteral("menu_book_rounded"), 22, [] { return Hub::accent(); }));
    header->addWidget(tile, 0, Qt::AlignVCenter);
    header->addSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(sheetText(L10n::tr("Guia de Métricas", "Metrics Guide", "Guía de Métricas"),
                           []() -> const TextStyle & { return Hub::title(18); }));
    titles->addWidget(sheetText(L10n::tr("Explicação detalhada de cada dado exibido",
                                    "Detailed explanation of each displayed metric",
                                    "Explicación detallada de cada métrica"),
                           []() -> const TextStyle & { return Hub::body(12); }));
    header->addLayout(titles, 1);
    header->addWidget(sheetCloseButton(this), 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(14);

    QScrollArea *scroll = clear_scroll::area(m_panel);
    scroll->setObjectName(QStringLiteral("metrics_guide_list"));
    auto *list = new QWidget;
    // Keeps Qt from filling the list with a background, so the panel's surface shows between the
    // cards.
    list->setAttribute(Qt::WA_TranslucentBackground);
    auto *ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(12);
    for (HubMetric m : m_metrics) {
        QWidget *card = metricCard(m);
        // Kept in the order of m_metrics, so the same index finds a metric and its card.
        m_cards.append(card);
        ll->addWidget(card);
    }
    clear_scroll::setContent(scroll, list);
    // The list takes all the height that the handle and header leave over.
    column->addWidget(scroll, 1);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
}

void MetricsGuide::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A centred widget in a layout gets its preferred width, not the full one, so the width is set
    // by hand. The 32 is the two 16 px side margins: a floating guide 500 px wide allows 468,
    // unless kMaxWidth is smaller.
    m_panel->setFixedWidth(std::min(kMaxWidth, width() - (m_floating ? 32 : 0)));
}

void MetricsGuide::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Painted at the panel's rectangle rather than the whole widget, which leaves the margins of
    // the floating form clear.
    Hub::sheetDecoration(m_floating).paint(p, QRectF(m_panel->geometry()));
}

// --- Openers

namespace hub_widgets {

void showMetricInfoSheet(QWidget *context, const QString &title, const QString &subtitle, const QString &description,
                         const QString &formula, const QString &icon, const QColor &color, bool higherIsBetter)
{
    SheetOptions options;
    options.backgroundColor = Hub::surface();
    options.shape = SheetShape{CornerRadii::top(28), BorderSide{Hub::outline(), 1}};
    MetricInfoSheet::Fields fields{title, subtitle, description, formula, icon, color, higherIsBetter};
    // The content may use 88 % of the window's height, cut to whole pixels: 810 gives 712. Without
    // a context there is no window to measure, and Qt's largest widget size stands for no limit.
    const int maxHeight = context ? int(context->window()->height() * 0.88) : QWIDGETSIZE_MAX;
    // Everything is captured by value, so the builder does not depend on this function's arguments
    // still existing.
    options.builder = [fields, maxHeight]() -> QWidget * {
        QScrollArea *scroll = clear_scroll::fitted(maxHeight);
        auto *sheet = new MetricInfoSheet(fields);
        sheet->setAttribute(Qt::WA_TranslucentBackground);
        clear_scroll::setContent(scroll, sheet);
        return scroll;
    };
    auto task = showHubSheet(context, std::move(options));
}

void showMetricExplanationDialog(QWidget *context, HubMetric metric)
{
    // Sheets opened from a metric all use the accent, taken as a value at this moment.
    showMetricInfoSheet(context, metric.label(), metric.subtitle(), metric.description(), metric.calculation(),
                        metric.icon(), Hub::accent(), metric.higherIsBetter());
}

void showAllMetricsGuide(QWidget *context, bool isClan)
{
    // The form is chosen once, on opening, and passed to both the options and the guide, which
    // have to agree on it. Without a context the guide is not floating.
    const bool floating = context && context->window()->width() >= HubSheetLayer::kFloatingFromWidth;
    SheetOptions options;
    if (floating) {
        // The floating guide draws its own panel with margins around it; a coloured or shaped
        // sheet would show in those margins.
        options.backgroundColor = Qt::transparent;
    } else {
        options.backgroundColor = Hub::surface();
        options.shape = SheetShape{CornerRadii::top(28), BorderSide{Hub::outline(), 1}};
    }
    const int maxHeight = context ? int(context->window()->height() * 0.88) : QWIDGETSIZE_MAX;
    options.builder = [isClan, floating, maxHeight]() -> QWidget * {
        auto *guide = new MetricsGuide(isClan, floating);
        // The guide takes the whole allowed height and scrolls just its cards within it, whereas
        // the single-metric sheet sits in a scroll area as a whole.
        guide->setFixedHeight(maxHeight);
        return guide;
    };
    auto task = showHubSheet(context, std::move(options));
}

} // namespace hub_widgets
