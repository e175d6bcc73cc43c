/*
 * Shows one metric over a series of wars on a full-screen page, with stat badges and two tabs, a
 * zoomable chart and a table. Free functions reduce the snapshot to stats and table rows, and the
 * page builds its widgets from them once, in its constructor. Page and canvas share one ZoomState:
 * wheel and drag input becomes a new transform that is clamped before it is stored, and painting
 * and hovering both read it back. The canvas gets its size from the page, which fits it again
 * whenever the page or the scroll view around the chart is resized.
 */
#include "ui/analytics/fullscreen_chart_screen.h"

#include "core/format.h"
#include "core/l10n.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/components/cards.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/app_text.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/scroll_bar_style.h"
#include "ui/design/ui_events.h"
#include "ui/nav/hub_page.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <numeric>

namespace fullscreen_chart {

namespace {

QString dash()
{
    return QStringLiteral("—");
}

// The day is taken after converting to local time, so a war at 01:00 UTC counts as the previous
// day for a viewer at UTC-3.
QString fullDate(const QDateTime &d)
{
    return d.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

// A missing point and a point without a value for this metric both give the dash, so callers can
// pass null for a series that is too short.
QString valueText(HubMetric metric, const PerformanceSeriesPoint *p)
{
    if (!p)
        return dash();
    const std::optional<double> v = metric.fromPoint(*p);
    return v ? metric.format(*v) : dash();
}

} // namespace

// Points without a value are dropped, not counted as zero. The result can be shorter than the
// series, so its indexes must not be used to look points up again.
QList<double> valuesOf(HubMetric metric, const QList<PerformanceSeriesPoint> &series)
{
    QList<double> out;
    for (const PerformanceSeriesPoint &p : series) {
        if (const std::optional<double> v = metric.fromPoint(p))
            out.append(*v);
    }
    return out;
}

// Averages over the values present: 60, no value and 80 arrive here as two numbers and give 70,
// with peak 80 and floor 60.
Stats statsOf(const QList<double> &values)
{
    Stats s;
    // An empty list must leave here: the average would divide by zero, and max_element and
    // min_element would return end(), which may not be dereferenced. any then stays unset, which
    // tells callers that there are no figures.
    if (values.isEmpty())
        return s;
    s.any = true;
    s.average = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    s.peak = *std::max_element(values.begin(), values.end());
    s.floor = *std::min_element(values.begin(), values.end());
    return s;
}

// Below the minimum the strip stops shrinking with the window, and the scroll area around it
// scrolls sideways instead.
int stripWidth(int width)
{
    return std::max(kMinStripWidth, width - kStripInset);
}

// Pairs both series by index, not by date, and lists the highest index first. The longer series
// sets the number of rows, and the shorter one leaves its side empty.
QList<TableRow> tableRows(HubMetric metric, const HubSnapshot &snapshot)
{
    const QList<PerformanceSeriesPoint> &a = snapshot.series;
    const QList<PerformanceSeriesPoint> &b = snapshot.compareSeries;
    const qsizetype rows = std::max(a.size(), b.size());
    QList<TableRow> out;
    for (qsizetype i = 0; i < rows; ++i) {
        // With 3 and 5 points, the first row has k = 4: it is number 5, pa is null and pb is the
        // rival's last point. Both sides are filled from k = 2 down.
        const qsizetype k = rows - 1 - i;
        const PerformanceSeriesPoint *pa = k < a.size() ? &a[k] : nullptr;
        const PerformanceSeriesPoint *pb = k < b.size() ? &b[k] : nullptr;
        TableRow row;
        row.number = int(k + 1);
        // k is below the larger of the two sizes, so at least one pointer is set and the fallback
        // in the else branch has a point to read.
        if (pa && pb)
            row.date = fullDate(pa->date) + QStringLiteral("  ·  ") + fullDate(pb->date);
        else
            row.date = fullDate((pa ? pa : pb)->date);
        // The detail describes the subject's war. A row that just the rival has keeps it empty,
        // and buildTable then leaves that line out.
        if (pa) {
            // Destruction is in points: rounded only, never read as a fraction.
            row.detail = L10n::tr("Aproveitamento", "Star efficiency", "Aprovechamiento") + QStringLiteral(": ") +
                         Format::pct(pa->hitRate) + QStringLiteral("  •  ") + Format::percent(pa->destruction) +
                         QStringLiteral(" destr.");
        }
        row.value = valueText(metric, pa);
        row.rivalValue = valueText(metric, pb);
        out.append(std::move(row));
    }
    return out;
}

// Reads the scale from m11 and the offsets from dx and dy and builds a new transform from them, so
// the result has equal scales on both axes and no rotation or shear.
QTransform clamped(const QTransform &t, QSizeF content, QSizeF viewport)
{
    // The scale is limited first because the offset limits below depend on the scaled content
    // size. Content and view of 400 at scale 2 allow offsets from -400 less the margin up to the
    // margin.
    const qreal scale = std::clamp(t.m11(), kMinScale, kMaxScale);
    qreal dx = t.dx();
    qreal dy = t.dy();
    auto fit = [](qreal offset, qreal scaled, qreal view) {
        // The content with its margin covers the view where it can; a smaller one stays centred.
        const qreal lo = view - scaled - kBoundaryMargin;
        const qreal hi = kBoundaryMargin;
        // Past this test the content plus both margins is larger than the view, which makes lo
        // smaller than hi. std::clamp requires that order.
        if (scaled + 2 * kBoundaryMargin <= view)
            return (view - scaled) / 2;
        return std::clamp(offset, lo, hi);
    };
    dx = fit(dx, content.width() * scale, viewport.width());
    dy = fit(dy, content.height() * scale, viewport.height());
    return QTransform(scale, 0, 0, scale, dx, dy);
}

} // namespace fullscreen_chart

namespace {
constexpr int kBarHeight = 56;
constexpr int kPad = 16;
constexpr qreal kWheelStep = 1.15;
} // namespace

// --- ZoomChartCanvas

ZoomChartCanvas::ZoomChartCanvas(MetricChartData data, std::shared_ptr<ZoomState> zoom, QWidget *parent)
    : QWidget(parent), m_data(std::move(data)), m_zoom(std::move(zoom))
{
    // Set before the view below is built, since the view is laid out from m_data. It holds
    // whatever the caller passed.
    m_data.fullScreen = true;
    setMouseTracking(true);
    setCursor(Qt::OpenHandCursor);
    // A provisional size until the first resize event. Painting and tooltips use m_view without a
    // null check, so a view has to exist from the start.
    m_view = std::make_unique<metric_chart::View>(m_data, QSizeF(400, 300));
    // Builds a new view instead of just repainting, so nothing the old one worked out under the
    // previous palette is carried over.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] {
        m_view = std::make_unique<metric_chart::View>(m_data, QSizeF(size()));
        update();
    });
}

qreal ZoomChartCanvas::scale() const
{
    // One axis is enough, because clamped gives both axes the same scale.
    return m_zoom->transform.m11();
}

// Stores the transform for drags, wheel steps and resizes. Content and view are both the widget's
// size, since the chart fills the canvas exactly at scale 1.
void ZoomChartCanvas::apply(const QTransform &t)
{
    m_zoom->transform = fullscreen_chart::clamped(t, QSizeF(size()), QSizeF(size()));
    update();
}

void ZoomChartCanvas::resetZoom()
{
    m_zoom->transform = QTransform();
    update();
}

// Scales around a widget point. From scale 1 and offset 0, factor 2 around x = 100 gives the
// offset 100 - 100 × 2 = -100, and chart x 100 is again drawn at 100 × 2 - 100 = 100. Near an
// edge, the clamping in apply may still shift the chart.
void ZoomChartCanvas::zoomBy(qreal factor, QPointF around)
{
    const QTransform &t = m_zoom->transform;
    // The limited scale, not the raw factor, decides f. At a zoom limit f becomes 1, so further
    // wheel steps leave the offset alone instead of sliding the chart.
    const qreal target = std::clamp(t.m11() * factor, fullscreen_chart::kMinScale, fullscreen_chart::kMaxScale);
    const qreal f = target / t.m11();
    // The point under the pointer stays where it is.
    QTransform next(target, 0, 0, target, around.x() - (around.x() - t.dx()) * f,
                    around.y() - (around.y() - t.dy()) * f);
    apply(next);
}

QList<chart_kit::TooltipItem> ZoomChartCanvas::tooltipItems() const
{
    // Without a hover there is nothing to look up. m_hoverX is already in chart coordinates, so it
    // goes to the view unmapped.
    if (!m_hoverX)
        return {};
    return m_view->tooltipAt(*m_hoverX);
}

void ZoomChartCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The clip is set before the transform, while coordinates are still the widget's. Set
    // afterwards, it would be scaled and moved along with the chart.
    p.setClipRect(rect());
    p.setTransform(m_zoom->transform);
    m_view->paint(p, m_hoverX);
}

void ZoomChartCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view = std::make_unique<metric_chart::View>(m_data, QSizeF(size()));
    // Offsets that were valid for the old size can lie outside the new limits, so a zoomed or
    // moved chart is clamped again. An untouched or reset one stays at identity.
    if (!m_zoom->transform.isIdentity())
        apply(m_zoom->transform);
}

void ZoomChartCanvas::wheelEvent(QWheelEvent *event)
{
    // Qt reports 120 units for one notch of a common wheel, and finer devices give fractions of a
    // step. The factor is a power of the step: 240 units zoom by 1.15² = 1.3225, and -120 by 1 /
    // 1.15, about 0.87.
    const qreal steps = event->angleDelta().y() / 120.0;
    // A purely sideways wheel is left to the parent widgets, so it can still scroll the strip.
    // Vertical steps are accepted below, which stops them from scrolling a parent as well.
    if (steps == 0) {
        event->ignore();
        return;
    }
    zoomBy(std::pow(kWheelStep, steps), event->position());
    event->accept();
}

// Maps the pointer back through the zoom: at scale 2 and offset -100, widget x 300 is chart x (300
// + 100) / 2 = 200. A transform that cannot be inverted clears the hover. Repaints just when the
// value changes.
void ZoomChartCanvas::hoverAt(QPointF pos)
{
    bool ok = false;
    const QTransform inverse = m_zoom->transform.inverted(&ok);
    const std::optional<qreal> x = ok ? std::optional<qreal>(inverse.map(pos).x()) : std::nullopt;
    if (x != m_hoverX) {
        m_hoverX = x;
        update();
    }
}

void ZoomChartCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
    hoverAt(event->position());
}

void ZoomChartCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragFrom) {
        const QPointF d = event->position() - *m_dragFrom;
        // The start moves along with every event, so each step is relative to the last one.
        // Distance dragged past an edge is not stored up, and the chart follows at once when the
        // pointer turns back.
        m_dragFrom = event->position();
        QTransform t = m_zoom->transform;
        // The offset applies after the scale and is in widget pixels, as is the pointer's
        // movement, so the chart follows the pointer one to one at any zoom.
        apply(QTransform(t.m11(), 0, 0, t.m22(), t.dx() + d.x(), t.dy() + d.y()));
    }
    // Runs after the pan, so that the hover is mapped with the new offset.
    hoverAt(event->position());
}

void ZoomChartCanvas::mouseReleaseEvent(QMouseEvent *)
{
    m_dragFrom.reset();
    setCursor(Qt::OpenHandCursor);
}

void ZoomChartCanvas::leaveEvent(QEvent *event)
{
    m_hoverX.reset();
    update();
    QWidget::leaveEvent(event);
}

// --- ChartTabButton

ChartTabButton::ChartTabButton(QString icon, std::function<QString()> label, QWidget *parent)
    : QAbstractButton(parent), m_icon(std::move(icon)), m_label(std::move(label))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
    // The painted label comes from calling m_label in paintEvent, so a repaint is enough to show
    // it in the new language.
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] { update(); });
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
}

void ChartTabButton::setSelected(bool selected)
{
    m_selected = selected;
    setAccessibleName(m_label());
    update();
}

QSize ChartTabButton::sizeHint() const
{
    return {160, 40};
}


void ChartTabButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Inset by one pixel so that the antialiased border is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor ink = m_selected ? Hub::accent() : Hub::textDim();
    if (m_selected) {
        QColor border = Hub::accent();
        border.setAlphaF(0.6f);
        p.setPen(QPen(border, 1));
        p.setBrush(Hub::surfaceHi());
        p.drawRoundedRect(box, 12, 12);
    }
    const TextStyle &style = AppText::nunito(m_selected ? 700 : 400, ink, 13, 0);
    const QString label = m_label();
    const qreal textWidth = QFontMetricsF(style.font).horizontalAdvance(label);
    // Icon, gap and text are centred as one group. In a 200 wide button a text of 78 makes 100 in
    // total, so the icon starts at 50 and the text at 72. A longer text pins the group 4 pixels
    // inside the box, and the text is elided to the room that is left.
    const qreal total = 16 + 6 + textWidth;
    const qreal x = std::max(box.left() + 4, box.center().x() - total / 2);
    icons::paint(p, QRectF(x, box.center().y() - 8, 16, 16), m_icon, ink, 16);
    p.setFont(style.font);
    p.setPen(ink);
    p.drawText(QRectF(x + 22, box.top(), box.right() - x - 22, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(style.font).elidedText(label, Qt::ElideRight, box.right() - x - 22));
    if (m_focus->ringShown())
        focus_ring::paint(p, QRectF(rect()), 12);
}

// --- FullscreenChartScreen

namespace {

// The texts are captured as finished strings while the colour is passed as a function, so the
// badge keeps the figures it was built with but asks for its colour anew.
QWidget *statBadge(const QString &label, const QString &value, std::optional<QString> compareValue,
                   std::function<QColor()> color)
{
    auto *box = new PaintedBox([] { return Hub::surfaceHi(); }, 12);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);
    auto *caption = new TextLabel([label] { return label; }, [] () -> const TextStyle & { return Hub::caption(Hub::textDim()); });
    caption->setMaxLines(1);
    column->addWidget(caption);
    QWidget *valueLine;
    // Three labels instead of one text, because each label has a single style: the value in the
    // badge's colour, the slash dimmed and the rival's value in the info colour. The stretch at
    // the end keeps them together on the left.
    if (compareValue) {
        valueLine = new QWidget;
        auto *row = new QHBoxLayout(valueLine);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(new TextLabel([value] { return value; }, [color]() -> const TextStyle & {
            return AppText::nunito(800, color(), 11, 0);
        }));
        row->addWidget(new TextLabel([] { return QStringLiteral(" / "); },
                                     []() -> const TextStyle & { return AppText::nunito(800, Hub::textDim(), 11, 0); }));
        row->addWidget(new TextLabel([v = *compareValue] { return v; },
                                     []() -> const TextStyle & { return AppText::nunito(800, Hub::info(), 11, 0); }));
        row->addStretch(1);
    } else {
        auto *l = new TextLabel([value] { return value; },
                                [color]() -> const TextStyle & { return AppText::nunito(800, color(), 12, 0); });
        l->setMaxLines(1);
        valueLine = l;
    }
    column->addWidget(valueLine);
    return box;
}

} // namespace

FullscreenChartScreen::FullscreenChartScreen(Fields fields, QWidget *parent)
    : QWidget(parent), m_fields(std::move(fields)), m_zoom(std::make_shared<ZoomState>())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBar());
    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(kPad, 12, kPad, 0);
    bodyColumn->setSpacing(12);
    bodyColumn->addWidget(buildBadges());
    auto *tabs = new QWidget;
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(8);
    m_chartTab = new ChartTabButton(QStringLiteral("show_chart"), [] {
        return L10n::tr("Gráfico 3D Interativo", "Interactive 3D Chart", "Gráfico 3D Interactivo");
    });
    m_tableTab = new ChartTabButton(QStringLiteral("table_chart"),
                                    [] { return L10n::tr("Tabela de Guerras", "War Table", "Tabla de Guerras"); });
    connect(m_chartTab, &QAbstractButton::clicked, this, [this] { setTab(0); });
    connect(m_tableTab, &QAbstractButton::clicked, this, [this] { setTab(1); });
    tabRow->addWidget(m_chartTab, 1);
    tabRow->addWidget(m_tableTab, 1);
    bodyColumn->addWidget(tabs);
    column->addWidget(body);
    m_stack = new QStackedWidget;
    // The order of the pages is the tab number: syncTabs expects the chart at index 0 and the
    // table at 1.
    m_stack->addWidget(buildChartTab());
    m_stack->addWidget(buildTable());
    column->addWidget(m_stack, 1);
    // Has to come after the bar, the tab buttons and the stack are built, because it uses m_reset,
    // both buttons and m_stack without null checks.
    syncTabs();
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
}

void FullscreenChartScreen::open(QWidget *context, Fields fields)
{
    // The factory owns its copy of the fields and copies them again into the screen, so it does
    // not depend on the caller's data and can build the same screen more than once.
    HubPage::open(context, [fields = std::move(fields)]() -> QWidget * {
        auto *screen = new FullscreenChartScreen(fields);
        auto *usage = new UsageScreen(QStringLiteral("fullscreen_chart"), screen);
        // The data arrives complete in the fields, so the wrapper is marked as active, loaded and
        // successful straight away.
        usage->setActive(true);
        usage->setLoading(false);
        usage->setResult(QStringLiteral("ok"));
        return usage;
    });
}

// Just the subject's name outside a duel. In a duel a missing rival label is replaced by a
// translated word, as in "Name vs Compared".
QString FullscreenChartScreen::subtitle() const
{
    if (!m_fields.duel)
        return m_fields.subjectName;
    return m_fields.subjectName + QStringLiteral(" vs ") +
           m_fields.rivalLabel.value_or(L10n::tr("Comparado", "Compared", "Comparado"));
}

QWidget *FullscreenChartScreen::buildBar()
{
    auto *bar = new PaintedBox([] { return Hub::surface(); }, 0);
    bar->setFixedHeight(kBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    auto close = [this] { HubPage::pop(this); };
    row->addWidget(new CardIconButton(QStringLiteral("arrow_back_rounded"),
                                      [] { return L10n::tr("Voltar", "Back", "Volver"); }, close));
    // A copy, so that the title's closure holds its own metric and does not reach through the
    // screen.
    const HubMetric metric = m_fields.metric;
    row->addWidget(new GlyphIcon(metric.icon(), 20, [] { return Hub::accent(); }));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addStretch(1);
    auto *title = new TextLabel([metric] { return metric.label(); }, []() -> const TextStyle & { return Hub::title(15); });
    title->setMaxLines(1);
    titles->addWidget(title);
    auto *sub = new TextLabel([this] { return subtitle(); },
                              []() -> const TextStyle & { return Hub::caption(Hub::textDim()); });
    sub->setMaxLines(1);
    titles->addWidget(sub);
    titles->addStretch(1);
    row->addLayout(titles, 1);
    auto *reset = new CardIconButton(QStringLiteral("restart_alt"),
                                     [] { return L10n::tr("Restaurar Zoom", "Reset Zoom", "Restablecer Zoom"); },
                                     [this] { resetZoom(); });
    // Kept so that syncTabs can hide the button while the table is shown.
    m_reset = reset;
    row->addWidget(reset);
    row->addWidget(new CardIconButton(QStringLiteral("close_rounded"),
                                      [] { return L10n::tr("Fechar", "Close", "Cerrar"); }, close));
    return bar;
}

QWidget *FullscreenChartScreen::buildBadges()
{
    const HubMetric metric = m_fields.metric;
    const fullscreen_chart::Stats a = fullscreen_chart::statsOf(fullscreen_chart::valuesOf(metric, m_fields.snapshot.series));
    const fullscreen_chart::Stats b =
        fullscreen_chart::statsOf(fullscreen_chart::valuesOf(metric, m_fields.snapshot.compareSeries));
    // The rival's figures need a duel and at least one value for this metric. Otherwise b holds
    // nothing but defaults, and the badges show the subject's figure alone.
    const bool rival = m_fields.duel && b.any;
    // Counts points, including those without a value, and takes the longer series. It therefore
    // matches the number of rows in the table: 3 and 5 points give 5.
    const qsizetype wars = std::max(m_fields.snapshot.series.size(), m_fields.snapshot.compareSeries.size());
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    struct Badge {
        QString label;
        QString value;
        std::optional<QString> compare;
        std::function<QColor()> color;
    };
    const QList<Badge> badges{
        {L10n::tr("Guerras", "Wars", "Guerras"), QString::number(wars), std::nullopt, [] { return Hub::text(); }},
        {L10n::tr("Média", "Average", "Promedio"), metric.format(a.average),
         rival ? std::optional<QString>(metric.format(b.average)) : std::nullopt, [] { return Hub::accent(); }},
        {L10n::tr("Pico (Máx)", "Peak (Max)", "Pico (Máx)"), metric.format(a.peak),
         rival ? std::optional<QString>(metric.format(b.peak)) : std::nullopt, [] { return Hub::good(); }},
        {L10n::tr("Piso (Mín)", "Floor (Min)", "Piso (Mín)"), metric.format(a.floor),
         rival ? std::optional<QString>(metric.format(b.floor)) : std::nullopt, [] { return Hub::bad(); }},
    };
    // Keeps the same texts as plain strings for badgeTexts(), with a compared badge written as
    // "value / rival". Clearing first prevents a second build from adding to the old list.
    m_badgeTexts.clear();
    for (const Badge &badge : badges) {
        row->addWidget(statBadge(badge.label, badge.value, badge.compare, badge.color), 1);
        m_badgeTexts << (badge.compare ? badge.value + QStringLiteral(" / ") + *badge.compare : badge.value);
    }
    return strip;
}

QWidget *FullscreenChartScreen::buildChartTab()
{
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    auto *hint = new QWidget;
    auto *hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(16, 0, 16, 0);
    hintRow->setSpacing(6);
    hintRow->addWidget(new GlyphIcon(QStringLiteral("pinch"), 16, [] { return Hub::textDim(); }));
    auto *hintText = new TextLabel(
        [] {
            return L10n::tr("Dica: Use gestos de pinça para dar zoom e arraste para explorar o gráfico",
                            "Tip: Use pinch to zoom and drag to explore the chart",
                            "Consejo: Usa el gesto de pellizcar para hacer zoom y arrastra para explorar el gráfico");
        },
        []() -> const TextStyle & { return Hub::caption(Hub::textDim()); });
    hintRow->addWidget(hintText, 1);
    column->addWidget(hint);

    auto *card = new PaintedBox([] { return Hub::surface(); }, 16);
    auto *cardBox = new QVBoxLayout(card);
    cardBox->setContentsMargins(16, 16, 16, 16);
    m_strip = new QScrollArea;
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // fitStrip sets the canvas size. A resizable content widget would be sized by the scroll area
    // itself, which would override that.
    m_strip->setWidgetResizable(false);
    AppScrollBarStyle::applyTo(*m_strip);
    m_strip->viewport()->setAutoFillBackground(false);
    m_strip->setAutoFillBackground(false);
    MetricChartData data;
    data.metric = m_fields.metric;
    data.snapshot = m_fields.snapshot;
    data.duel = m_fields.duel;
    data.nameA = m_fields.subjectName;
    data.nameB = m_fields.rivalLabel;
    data.fullScreen = true;
    m_canvas = new ZoomChartCanvas(std::move(data), m_zoom);
    clear_scroll::setContent(m_strip, m_canvas);
    // The viewport can change height while the screen keeps its size, for example when the
    // horizontal scroll bar appears. The filter lets the canvas follow such changes too.
    m_strip->viewport()->installEventFilter(this);
    cardBox->addWidget(m_strip);
    auto *outer = new QVBoxLayout;
    outer->setContentsMargins(16, 16, 16, 16);
    outer->addWidget(card);
    column->addLayout(outer, 1);
    return tab;
}

QWidget *FullscreenChartScreen::buildTable()
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The list takes the width of the view, which suits the disabled horizontal scroll bar.
    scroll->setWidgetResizable(true);
    AppScrollBarStyle::applyTo(*scroll);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    const QList<fullscreen_chart::TableRow> rows = fullscreen_chart::tableRows(m_fields.metric, m_fields.snapshot);
    // The stretches above and below centre the message. The row loop further down then has nothing
    // to add.
    if (rows.isEmpty()) {
        auto *empty = new TextLabel(
            [] { return L10n::tr("Sem guerras para exibir na tabela.", "No wars to show in table.",
                                 "Sin guerras para mostrar en la tabla."); },
            []() -> const TextStyle & { return AppText::body(Hub::textDim()); });
        empty->setAlignment(Qt::AlignCenter);
        empty->setObjectName(QStringLiteral("fullscreen_table_empty"));
        column->addStretch(1);
        column->addWidget(empty);
        column->addStretch(1);
    }
    const bool duel = m_fields.duel;
    const QString subject = m_fields.subjectName;
    const QString rival = m_fields.rivalLabel.value_or(QStringLiteral("P2"));
    for (const fullscreen_chart::TableRow &r : rows) {
        auto *card = new PaintedBox([] { return Hub::surface(); }, 14);
        card->setObjectName(QStringLiteral("fullscreen_table_row"));
        auto *line = new QHBoxLayout(card);
        line->setContentsMargins(12, 12, 12, 12);
        line->setSpacing(12);
        auto *badge = new TextLabel([n = r.number] { return QStringLiteral("#%1").arg(n); },
                                    []() -> const TextStyle & { return Hub::title(13, Hub::accent()); });
        line->addWidget(badge);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new TextLabel([d = r.date] { return d; }, []() -> const TextStyle & { return Hub::title(13); }));
        if (!r.detail.isEmpty())
            texts->addWidget(new TextLabel([d = r.detail] { return d; },
                                           []() -> const TextStyle & { return Hub::caption(Hub::textDim()); }));
        line->addLayout(texts, 1);
        if (duel) {
            // Builds one right-aligned value with its name below. The strings are copied into the
            // labels' closures, because the row they come from is gone once the table is built.
            auto side = [](const QString &value, const QString &name, std::function<QColor()> color) {
                auto *w = new QWidget;
                auto *c = new QVBoxLayout(w);
                c->setContentsMargins(0, 0, 0, 0);
                c->setSpacing(0);
                auto *v = new TextLabel([value] { return value; },
                                        [color]() -> const TextStyle & { return Hub::title(15, color()); });
                v->setAlignment(Qt::AlignRight);
                auto *n = new TextLabel([name] { return name; }, []() -> const TextStyle & { return Hub::caption(Hub::textDim()); });
                n->setAlignment(Qt::AlignRight);
                n->setMaxLines(1);
                c->addWidget(v);
                c->addWidget(n);
                return w;
            };
            line->addWidget(side(r.value, subject, [] { return Hub::accent(); }));
            line->addWidget(new TextLabel([] { return QStringLiteral("vs"); },
                                          []() -> const TextStyle & { return Hub::caption(Hub::textDim()); }));
            line->addWidget(side(r.rivalValue, rival, [] { return Hub::info(); }));
        } else {
            line->addWidget(new TextLabel([v = r.value] { return v; },
                                          []() -> const TextStyle & { return Hub::title(18, Hub::accent()); }));
        }
        column->addWidget(card);
    }
    // Keeps a few rows at the top of a tall view. With no rows it is left out, since a third
    // stretch would push the centred message upwards.
    if (!rows.isEmpty())
        column->addStretch(1);
    clear_scroll::setContent(scroll, list);
    // Points to the list inside the scroll area, while the caller gets the scroll area itself.
    m_table = list;
    return scroll;
}

void FullscreenChartScreen::setTab(int tab)
{
    // Any number other than 0 selects the table, so m_tab stays 0 or 1.
    m_tab = tab == 0 ? 0 : 1;
    syncTabs();
}

// Brings the buttons, the visible page and the reset button in line with m_tab. The zoom is not
// touched, so the chart returns as it was left.
void FullscreenChartScreen::syncTabs()
{
    m_chartTab->setSelected(m_tab == 0);
    m_tableTab->setSelected(m_tab != 0);
    m_stack->setCurrentIndex(m_tab == 0 ? 0 : 1);
    m_reset->setVisible(m_tab == 0);
}

void FullscreenChartScreen::resetZoom()
{
    m_canvas->resetZoom();
}

QStringList FullscreenChartScreen::badgeTexts() const
{
    return m_badgeTexts;
}

void FullscreenChartScreen::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Hub::bg());
}

void FullscreenChartScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The canvas width is derived from the screen's width, so it has to be worked out again here.
    // The event filter covers changes of the viewport alone.
    fitStrip();
}

bool FullscreenChartScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Just observes the resize: the event is passed on to the base class and not consumed, so the
    // viewport still handles it.
    if (m_strip && watched == m_strip->viewport() && event->type() == QEvent::Resize)
        fitStrip();
    return QWidget::eventFilter(watched, event);
}

void FullscreenChartScreen::fitStrip()
{
    // A resize can only be applied once both the strip and its canvas exist.
    if (!m_canvas || !m_strip)
        return;
    // The strip is as tall as the card's view and scrolls sideways when wider.
    const int height = std::max(200, m_strip->viewport()->height());
    // The width comes from the screen and not from the viewport, so a scroll bar appearing does
    // not alter it. A viewport 150 high still gets a canvas of 200.
    const QSize size(fullscreen_chart::stripWidth(width()), height);
    // Resizing the canvas can show or hide the scroll bar, which resizes the viewport and leads
    // back here. Skipping an equal size ends that chain and spares building the chart view again.
    if (m_canvas->size() != size)
        m_canvas->resize(size);
}
