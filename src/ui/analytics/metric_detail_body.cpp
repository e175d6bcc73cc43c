/*
 * Builds the loaded metric screen as one column and hands state from a body to its replacement.
 * build() adds the value card at once and leaves the metric rows and the extras to two staged
 * parts, which read the controller when they run. Snapshot values travel as optionals, so a
 * missing one ends as a dash or an absent delta instead of a zero. carryOver() follows build(): it
 * starts the new chart from the old lines, then passes the old extras' state on directly or parks
 * those extras in the new body until the second staged part uses them up.
 */
#include "ui/analytics/metric_detail_body.h"

#include "ui/analytics/metric_detail_extras.h"
#include "ui/analytics/visual_analytics_widgets.h"

#include "core/l10n.h"
#include "services/analytics/metric_detail_controller.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/chart_capture.h"
#include "ui/charts/metric_chart.h"
#include "ui/components/cards.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/hub/delta_chip.h"
#include "ui/hub/hub_section_title.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kChartHeight = 250;
constexpr int kDuelButtonsRoom = 76;
// build() puts this name on finished extras and carryOver() looks for it. It must differ from
// kCarriedName, or parked extras would pass for built ones.
const QString kExtrasName = QStringLiteral("metric_detail_extras");
// The extras of a body this one replaced, hidden until its own are built and take their selections.
const QString kCarriedName = QStringLiteral("metric_detail_carried");

// Searches direct children alone, so a widget of the same name deeper inside a card is not picked
// up. Returns null when there is none.
QWidget *directChild(QWidget *parent, const QString &name)
{
    return parent->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
}

QString missing()
{
    return QStringLiteral("—");
}

QString formatted(HubMetric metric, std::optional<double> v)
{
    return v ? metric.format(*v) : missing();
}

// find() yields a pointer, so a stored 0 comes back as 0 and an absent metric as nullopt.
std::optional<double> valueIn(const MetricMap &map, HubMetric metric)
{
    if (const double *v = map.find(metric))
        return *v;
    return std::nullopt;
}

// In a duel the compare metrics are the rival's figures, otherwise those of the previous period.
// The lookup is the same; the callers choose the wording and the place.
std::optional<double> compareIn(const HubSnapshot &s, HubMetric metric)
{
    return s.compareMetrics ? valueIn(*s.compareMetrics, metric) : std::nullopt;
}

// The text is copied into the closure and stays as it was at build time, while the style is handed
// over as a function. A maxLines of 0 leaves the label's own limit untouched.
TextLabel *label(QString text, TextLabel::StyleFn style, int maxLines = 0, Qt::Alignment align = Qt::AlignLeft)
{
    auto *l = new TextLabel([text] { return text; }, std::move(style));
    if (maxLines > 0)
        l->setMaxLines(maxLines);
    l->setAlignment(align);
    return l;
}

class VsPill : public QWidget {
public:
    VsPill() { setFixedSize(34, 22); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::surfaceHi());
        // A radius of 11 is half the fixed height of 22, which makes both ends full half circles.
        p.drawRoundedRect(QRectF(rect()), 11, 11);
        const TextStyle &s = Hub::caption(Hub::textDim());
        p.setFont(s.font);
        p.setPen(s.color);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("VS"));
    }
};

// Lays out the headline figures by mode, then the chart or the no-wars text. The returned widget
// is the capture wrapper around the card, and that wrapper carries the object name.
QWidget *valueCard(const MetricDetailController &c, const HubSnapshot &s, const metric_detail_body::Hooks &hooks)
{
    const HubMetric m = c.metric();
    // One side with points is enough for a chart: a subject without wars is still drawn against a
    // rival or an earlier period that has some.
    const bool hasPoints = !s.series.isEmpty() || !s.compareSeries.isEmpty();
    const bool duel = c.isDuel();
    const std::optional<double> v = valueIn(s.metrics, m);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    // Stays null without points, as there is no chart to enlarge; both layouts below test it
    // before adding it.
    CardMaximizeButton *buttons = nullptr;
    if (hasPoints) {
        buttons = new CardMaximizeButton(hooks.openFullscreen);
        buttons->setObjectName(QStringLiteral("metric_detail_maximize"));
    }
    if (!duel) {
        auto *left = new QVBoxLayout;
        left->setSpacing(4);
        left->addWidget(label(m.subtitle(), []() -> const TextStyle & { return AppText::caption(Hub::textDim()); }, 2));
        auto *valueRow = new QHBoxLayout;
        valueRow->setSpacing(12);
        auto *value = label(formatted(m, v), []() -> const TextStyle & { return AppText::display(Hub::text()); }, 1);
        value->setObjectName(QStringLiteral("metric_detail_value"));
        valueRow->addWidget(value);
        valueRow->addWidget(new DeltaChip(m, s.delta(m)), 0, Qt::AlignVCenter);
        valueRow->addStretch(1);
        left->addLayout(valueRow);
        // The line is left out when there is no earlier value, so no dash appears here, unlike the
        // main value above.
        if (const std::optional<double> prev = compareIn(s, m)) {
            auto *previous = label(L10n::tr("Período anterior", "Previous period", "Período anterior") +
                                       QStringLiteral(": ") + m.format(*prev),
                                   []() -> const TextStyle & { return AppText::caption(Hub::textDim()); }, 1);
            previous->setObjectName(QStringLiteral("metric_detail_previous"));
            left->addWidget(previous);
        }
        top->addLayout(left, 1);
        if (buttons)
            top->addWidget(buttons, 0, Qt::AlignTop | Qt::AlignRight);
    } else {
        const QString nameA = c.args().name;
        const QString nameB = c.rivalLabel();
        auto *a = new QVBoxLayout;
        a->setSpacing(2);
        a->addWidget(label(nameA, []() -> const TextStyle & { return AppText::caption(Hub::accent(), true); }, 1));
        auto *va = label(formatted(m, v), []() -> const TextStyle & { return Hub::number(36, Hub::accent()); }, 1);
        va->setObjectName(QStringLiteral("metric_detail_value"));
        a->addWidget(va);
        auto *mid = new QVBoxLayout;
        mid->setSpacing(4);
        mid->addWidget(new VsPill, 0, Qt::AlignHCenter);
        mid->addWidget(new DeltaChip(m, s.delta(m)), 0, Qt::AlignHCenter);
        auto *b = new QVBoxLayout;
        b->setSpacing(2);
        b->addWidget(label(nameB, []() -> const TextStyle & { return AppText::caption(Hub::info(), true); }, 1,
                           Qt::AlignRight));
        // The rival's figure comes from the compare metrics and shows a dash when absent, so both
        // halves of the duel keep their place.
        auto *vb = label(formatted(m, compareIn(s, m)),
                         []() -> const TextStyle & { return Hub::number(36, Hub::info()); }, 1, Qt::AlignRight);
        vb->setObjectName(QStringLiteral("metric_detail_rival_value"));
        b->addWidget(vb);
        top->addLayout(a, 1);
        top->addLayout(mid, 0);
        top->addLayout(b, 1);
        if (buttons) {
            // A fixed-width holder keeps the button's column at 76 pixels whatever the button's
            // own size; the two value columns share the remaining width with equal stretch.
            auto *room = new QWidget;
            room->setFixedWidth(kDuelButtonsRoom);
            auto *roomBox = new QVBoxLayout(room);
            roomBox->setContentsMargins(0, 0, 0, 0);
            roomBox->addWidget(buttons, 0, Qt::AlignTop | Qt::AlignRight);
            top->addWidget(room);
        }
    }
    // top has had no parent widget until now. Joining the column makes content the parent of the
    // labels, chips and other widgets laid out in it and its nested layouts.
    column->addLayout(top);

    if (hasPoints) {
        MetricChartData data;
        data.metric = m;
        data.snapshot = s;
        data.duel = duel;
        data.nameA = c.args().name;
        if (duel)
            data.nameB = c.rivalLabel();
        auto *chart = new MetricChart(std::move(data));
        chart->setFixedHeight(kChartHeight);
        column->addSpacing(8);
        column->addWidget(chart);
    } else {
        auto *none = label(L10n::tr("Sem guerras no período.", "No wars in the selected period.",
                                    "Sin guerras en el período seleccionado."),
                           []() -> const TextStyle & { return AppText::body(Hub::textDim()); });
        none->setObjectName(QStringLiteral("metric_detail_no_wars"));
        column->addSpacing(8);
        column->addWidget(none);
    }
    auto *card = new AppCard(content, components::contentCardPadding());
    auto *capture = new ChartCapture(card, QStringLiteral("velloran"));
    capture->setObjectName(QStringLiteral("metric_detail_value_card"));
    return capture;
}

// Builds one row per metric of the controller's list, with a heading line of both names in a duel.
// It runs from a staged part, after the value card is already in the body.
QWidget *rowsCard(const MetricDetailController &c, const HubSnapshot &s, const metric_detail_body::Hooks &hooks)
{
    const QList<HubMetric> list = c.metricList();
    bool showDelta = false;
    // One metric with a delta turns the delta cell on for the whole list. If 1 of 5 metrics has
    // one, all 5 rows reserve the same width and their values stay aligned.
    for (const HubMetric e : list)
        showDelta = showDelta || s.delta(e).has_value();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (c.isDuel()) {
        auto *header = new QWidget;
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(0, 12, 0, 8);
        row->setSpacing(0);
        row->addWidget(label(L10n::tr("Métrica", "Metric", "Métrica"),
                             []() -> const TextStyle & { return AppText::caption(Hub::textDim(), true); }), 1);
        row->addWidget(label(c.args().name, []() -> const TextStyle & { return AppText::caption(Hub::accent(), true); }, 1));
        row->addWidget(label(QStringLiteral(" vs "), []() -> const TextStyle & { return AppText::caption(Hub::textDim(), true); }));
        row->addWidget(label(c.rivalLabel(), []() -> const TextStyle & { return AppText::caption(Hub::info(), true); }, 1));
        // Leaves the width of the rows' delta cell free, so the names do not run over that column.
        if (showDelta)
            row->addSpacing(CompareRow::kDeltaCell);
        column->addWidget(header);
    }
    for (int i = 0; i < list.size(); ++i) {
        const HubMetric e = list[i];
        CompareRow::Fields f;
        f.metric = e;
        f.value = valueIn(s.metrics, e);
        f.compareValue = compareIn(s, e);
        f.delta = metric_detail_body::rowDelta(e, f.value, f.compareValue);
        f.showDelta = showDelta;
        f.selected = e == c.metric();
        // The last row draws no dividing line; with 5 metrics that is i = 4.
        f.last = i == list.size() - 1;
        f.duel = c.isDuel();
        // The hook is copied into the closure because hooks is a reference that need not outlive
        // this call. Without a hook onTap stays empty.
        if (hooks.selectMetric)
            f.onTap = [select = hooks.selectMetric, e] { select(e); };
        column->addWidget(new CompareRow(std::move(f)));
    }
    return new AppCard(body, components::listCardPadding());
}

} // namespace

// The base class is initialised before m_fields, so onTap is copied out before the fields are
// moved from. The value texts are computed once here, which means a changed value needs a new row.
CompareRow::CompareRow(Fields fields, QWidget *parent) : TapSurface(fields.onTap, 0, parent), m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("metric_detail_row"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(0);
    const HubMetric metric = m_fields.metric;
    const bool selected = m_fields.selected;
    auto *name = new TextLabel([metric] { return metric.label(); }, [selected]() -> const TextStyle & {
        return AppText::body(Hub::text(), selected);
    });
    row->addWidget(name, 1);
    // A duel shows both values with equal weight, dashes included. Otherwise the compare value is
    // a smaller text before the main one and is dropped when missing.
    if (m_fields.duel) {
        row->addWidget(label(valueText(), []() -> const TextStyle & { return AppText::body(Hub::accent(), true); }));
        row->addSpacing(6);
        row->addWidget(label(QStringLiteral("x"), []() -> const TextStyle & { return AppText::caption(Hub::textDim()); }));
        row->addSpacing(6);
        row->addWidget(label(compareText(), []() -> const TextStyle & { return AppText::body(Hub::info(), true); }));
        row->addSpacing(8);
    } else {
        if (m_fields.compareValue) {
            row->addWidget(label(compareText(), []() -> const TextStyle & { return AppText::caption(Hub::textDim()); }));
            row->addSpacing(10);
        }
        row->addWidget(label(valueText(), []() -> const TextStyle & { return AppText::body(Hub::text(), true); }));
    }
    if (m_fields.showDelta) {
        auto *cell = new QWidget;
        cell->setFixedWidth(kDeltaCell);
        auto *cellBox = new QHBoxLayout(cell);
        cellBox->setContentsMargins(0, 0, 0, 0);
        // The stretch pushes the chip to the right edge of the fixed cell, so chips of different
        // widths end at the same place.
        cellBox->addStretch(1);
        cellBox->addWidget(new DeltaChip(metric, m_fields.delta));
        row->addWidget(cell);
    }
}

QString CompareRow::valueText() const
{
    return formatted(m_fields.metric, m_fields.value);
}

QString CompareRow::compareText() const
{
    return formatted(m_fields.metric, m_fields.compareValue);
}

// The background goes first and the line over its lowest pixel row: at a height of 44 it covers y
// 43 to 44. The child labels are painted after this, on top of both.
void CompareRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_fields.selected)
        p.fillRect(rect(), Hub::surfaceHi());
    if (!m_fields.last)
        p.fillRect(QRectF(0, height() - 1, width(), 1), Hub::outline());
}

namespace metric_detail_body {

// Subtracts normalised values, so the result is on the metric's normalised scale: 61 against 58
// gives 3. With either side missing there is no delta, which differs from a delta of 0.
std::optional<double> rowDelta(HubMetric metric, std::optional<double> value, std::optional<double> compareValue)
{
    if (!value || !compareValue)
        return std::nullopt;
    return metric.normalize(*value) - metric.normalize(*compareValue);
}

// Returns a body without a parent, for the caller to place. The controller must stay alive until
// the staged parts have run, since they hold a plain pointer to it; the snapshot and the hooks are
// copied into them.
QWidget *build(const MetricDetailController &controller, const HubSnapshot &snapshot, Hooks hooks)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(valueCard(controller, snapshot, hooks));
    // The value card is in the first frame; the rows and the extras come on the turns after it.
    auto *staged = new StagedParts(body);
    // Each part appends to the end of the column, so the rows have to be added before the extras
    // to stand above them.
    staged->add([column, c = &controller, snapshot, hooks] {
        const bool duel = c->isDuel();
        column->addWidget(new HubSectionTitle([duel] {
            return duel ? L10n::tr("Duelo de métricas", "Metrics duel", "Duelo de métricas")
                        : L10n::tr("Comparativo de métricas", "Metrics comparison", "Comparativa de métricas");
        }));
        column->addWidget(rowsCard(*c, snapshot, hooks));
    });
    staged->add([body, column, c = &controller, snapshot] {
        // Looked up when the part runs, not when it is added, because carryOver() parks the old
        // extras after build() has returned.
        QWidget *carried = directChild(body, kCarriedName);
        // Null when the snapshot has neither player nor clan performance; the column then ends
        // with the rows.
        if (QWidget *extras = metric_detail_extras::build(*c, snapshot)) {
            extras->setObjectName(kExtrasName);
            column->addWidget(extras);
            if (carried)
                metric_detail_extras::carryOver(carried, extras);
        }
        // Parked extras are dropped even if no new ones were built. Deleting null does nothing, so
        // a first body needs no check.
        delete carried;
    });
    return body;
}

// Works at any stage of either body. If body B replaces A before its extras are built, it holds
// A's; if C then replaces B, C takes A's extras from B and the selections survive both rebuilds.
void carryOver(QWidget *from, QWidget *to)
{
    if (!from || !to)
        return;
    auto *oldChart = from->findChild<MetricChart *>();
    auto *newChart = to->findChild<MetricChart *>();
    // Either chart can be absent, as a value card without points has none; the new one then simply
    // appears.
    if (oldChart && newChart)
        newChart->animateFrom(oldChart->data());
    // The old extras, or the ones the old body still held for its own unbuilt extras.
    QWidget *source = directChild(from, kExtrasName);
    if (!source)
        source = directChild(from, kCarriedName);
    if (!source)
        return;
    // The new extras are already built, so their state is set now and the old ones stay with the
    // old body.
    if (QWidget *extras = directChild(to, kExtrasName)) {
        metric_detail_extras::carryOver(source, extras);
        return;
    }
    // Keeps at most one parked set per body, since the lookup by name would return just one of
    // several.
    delete directChild(to, kCarriedName);
    // Hidden explicitly, or it would show up together with its new parent. It joins no layout
    // there and takes no room.
    source->hide();
    // Moving it to the new body keeps it alive when the old body is deleted.
    source->setParent(to);
    source->setObjectName(kCarriedName);
}

} // namespace metric_detail_body
