/*
 * Turns lists of war attack records into two bar chart cards. The free functions group the records
 * by slug and derive the axis, the bars and the tooltip text from those groups; the cards keep the
 * records and the derived groups and hand the results to a SegmentBarChart. New records go through
 * the same steps each time: regroup, then setData() with bars, axis and tooltip callback made from
 * one list, so that a hit index fits the bars on screen. The normal card also carries a corner
 * button that builds a second card of the same class from a copy of its records, and that copy has
 * no corner button itself.
 */
#include "ui/tactical/tactical_bar_cards.h"

#include "core/l10n.h"
#include "data/engines/ordered_map.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/chart_capture.h"
#include "ui/capture/fullscreen_widget_screen.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/tactical/tactical_efficiency_matrix_card.h"
#include "ui/tactical/tactical_sheet_chrome.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tactical_bars {

// A slug of exactly 12 characters stays whole; one of 13 keeps 11 and gains the ellipsis, so no
// label exceeds 12. Two long slugs with the same first 11 characters look alike on the axis; the
// tooltips use the full slug to tell them apart.
QString shortLabel(const QString &slug)
{
    return slug.size() > 12 ? slug.left(11) + QStringLiteral("…") : slug;
}

} // namespace tactical_bars

namespace star_conversion {

// Tallies in one pass, creating a group when its slug first turns up, then sorts by size. An empty
// list gives no groups, and an empty slug is a key like any other.
QList<Group> groups(const QList<TacticalAttackRecord> &records, bool byBase)
{
    OrderedMap<QString, Group> byKey;
    for (const TacticalAttackRecord &r : records) {
        const QString &key = byBase ? r.baseStyle : r.army;
        Group &g = byKey[key];
        g.label = key;
        ++g.total;
        // Each record lands in exactly one of the three counters, so c3 + c2 + cFail equals total.
        // axis() relies on this: it scales by total while the bar is stacked from the three parts.
        if (r.stars >= 3)
            ++g.c3;
        else if (r.stars == 2)
            ++g.c2;
        else
            ++g.cFail;
    }
    QList<Group> out;
    out.reserve(byKey.size());
    for (const auto &[key, g] : byKey)
        out << g;
    // The sort has to be stable: it keeps the map's order among groups of equal total, so ties do
    // not change places between refreshes.
    std::stable_sort(out.begin(), out.end(), [](const Group &a, const Group &b) { return a.total > b.total; });
    return out;
}

segment_bars::Axis axis(const QList<Group> &groups)
{
    qint64 largest = 0;
    for (const Group &g : groups)
        largest = std::max(largest, g.total);
    segment_bars::Axis a;
    // A largest group of 9 gives a top of 11 and a step of ceil(11 / 5) = 3; a largest group of 3
    // gives a top of 5 and a step of 1. The extra 2 leaves room above the tallest bar.
    a.top = groups.isEmpty() ? 4.0 : double(largest + 2);
    a.step = std::max(1.0, std::ceil(a.top / 5));
    a.labelMax = a.top;
    a.leftBand = 30;
    a.bottomBand = 34;
    return a;
}

// Keeps the order of the groups, one bar for each, because the tooltip callback uses the hit's
// group index to look up the same list. The segments go in as triples, two-star attacks, fails,
// and a part with no attacks adds no segment.
QList<segment_bars::Group> bars(const QList<Group> &groups)
{
    QList<segment_bars::Group> out;
    for (const Group &g : groups) {
        segment_bars::Rod rod;
        rod.width = 28;
        rod.radius = 6;
        // Empty segments are left out.
        if (g.c3 > 0)
            rod.segments << segment_bars::Segment{double(g.c3), Hub::good()};
        if (g.c2 > 0)
            rod.segments << segment_bars::Segment{double(g.c2), Hub::info()};
        if (g.cFail > 0)
            rod.segments << segment_bars::Segment{double(g.cFail), Hub::bad()};
        out << segment_bars::Group{tactical_bars::shortLabel(g.label), {rod}};
    }
    return out;
}

// Takes the group's full label, not the shortened one drawn on the axis.
QStringList tooltipLines(const Group &g)
{
    return {g.label + QStringLiteral(" (") + QString::number(g.total) + QStringLiteral(" atks)"),
            QStringLiteral("3★: ") + QString::number(g.c3) + QStringLiteral(" · 2★: ") + QString::number(g.c2) +
                QStringLiteral(" · Fails: ") + QString::number(g.cFail)};
}

QString title(bool byBase)
{
    return byBase ? L10n::tr("Conversão de Estrelas por Base", "Star Conversion by Base Layout",
                             "Conversión de Estrellas por Diseño de Base")
                  : L10n::tr("Conversão de Estrelas por Exército", "Star Conversion by Army",
                             "Conversión de Estrellas por Ejército");
}

} // namespace star_conversion

namespace army_comfort {

namespace {

// Running totals of one army. Averages are taken only after the last record, so nothing is rounded
// on the way.
struct Sum {
    QString army;
    qint64 count = 0;
    qint64 stars = 0;
    double destruction = 0;
    double seconds = 0;
};

QString oneDecimal(double v)
{
    // A point in every language.
    return QString::number(v, 'f', 1);
}

} // namespace

// Sums per army first, then divides. Four attacks with 8 stars in total give 8 / (4 * 3) * 100 =
// 66.7 percent. An army enters the map only together with its first counted attack, so n is at
// least 1 and the divisions never meet zero.
QList<Row> rows(const QList<TacticalAttackRecord> &records)
{
    OrderedMap<QString, Sum> byArmy;
    for (const TacticalAttackRecord &r : records) {
        Sum &s = byArmy[r.army];
        s.army = r.army;
        ++s.count;
        s.stars += r.stars;
        s.destruction += r.destruction;
        // An unknown duration adds 0 and still counts.
        s.seconds += double(std::max<qint64>(r.durationSeconds, 0));
    }
    QList<Row> out;
    out.reserve(byArmy.size());
    for (const auto &[army, s] : byArmy) {
        const double n = double(s.count);
        out << Row{s.army, s.count, double(s.stars) / (n * 3) * 100, s.destruction / n, s.seconds / n};
    }
    // Stable for the same reason as in star_conversion::groups(): armies with equally many attacks
    // keep the map's order.
    std::stable_sort(out.begin(), out.end(), [](const Row &a, const Row &b) { return a.count > b.count; });
    return out;
}

// Does not depend on the data, since both measures are percentages. The top lies 5 above the last
// label, which leaves a little space over a full bar.
segment_bars::Axis axis()
{
    segment_bars::Axis a;
    a.top = 105;
    a.step = 20;
    a.labelMax = 100;
    a.leftBand = 34;
    a.bottomBand = 34;
    a.rodGap = 4;
    return a;
}

// The order of the two rods is a contract with tooltipLines(): index 0 is star efficiency, index 1
// is destruction. Swapping them here would put the wrong measure in the tooltip.
QList<segment_bars::Group> bars(const QList<Row> &rows)
{
    QList<segment_bars::Group> out;
    for (const Row &r : rows) {
        segment_bars::Rod stars;
        // Clamped so that the bar cannot outgrow its track of 100. The tooltip reads the row
        // itself and shows the value unclamped.
        stars.segments << segment_bars::Segment{std::clamp(r.hitRate, 0.0, 100.0), Hub::good()};
        stars.width = 14;
        stars.radius = 6;
        stars.track = 100;
        stars.trackOpacity = 0.6;
        segment_bars::Rod dest;
        dest.segments << segment_bars::Segment{std::clamp(r.avgDest, 0.0, 100.0), Hub::info()};
        dest.width = 10;
        dest.radius = 5;
        dest.track = 100;
        dest.trackOpacity = 0.4;
        out << segment_bars::Group{tactical_bars::shortLabel(r.army), {stars, dest}};
    }
    return out;
}

// Bar 0 selects star efficiency and any other index destruction. The average duration follows in
// both cases, rounded to whole seconds, so 109.5 becomes 110s.
QStringList tooltipLines(const Row &r, int bar)
{
    const QString measure = bar == 0 ? L10n::tr("Aproveitamento", "Star efficiency", "Aprovechamiento")
                                     : L10n::tr("Destruição", "Destruction", "Destrucción");
    const double value = bar == 0 ? r.hitRate : r.avgDest;
    return {r.army + QStringLiteral(" (") + QString::number(r.count) + QStringLiteral(" atks)"),
            measure + QStringLiteral(": ") + oneDecimal(value) + QStringLiteral("% · ") +
                QString::number(qint64(std::round(r.avgDur))) + QLatin1Char('s')};
}

QString title()
{
    return L10n::tr("Eficiência e Conforto por Exército", "Efficiency & Comfort by Army",
                    "Eficiencia y Comodidad por Ejército");
}

} // namespace army_comfort

namespace {

constexpr int kBarCardPadding = 20;
// Width the header of a normal card leaves free on its right. The corner buttons float above the
// card and take no part in its layout, so without this margin the title could run beneath them.
constexpr int kCornerReserve = 76;

// Asks Hub for the card style on every paint and stores none, so a repaint uses whatever Hub
// returns at that moment.
class BarCardFrame : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Hub::card().paint(p, QRectF(rect()));
    }
};

QList<chart_kit::TooltipItem> tooltipOf(const QStringList &lines)
{
    QList<chart_kit::TooltipItem> out;
    for (const QString &line : lines)
        out << chart_kit::TooltipItem{line, Hub::text()};
    return out;
}

// Adopts the items through the layout. The row itself has no parent until the caller adds it to a
// layout of its own.
QWidget *legendRow(QList<ChartLegendItem *> items)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("chart_legend"));
    auto *flow = new FlowLayout(14, 6, row);
    flow->setContentsMargins(0, 0, 0, 0);
    for (ChartLegendItem *item : items)
        flow->addWidget(item);
    return row;
}

// The page's content: a box as wide as the offered width, or wider, that scrolls sideways.
QWidget *fullscreenBox(QWidget *card, int width)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The minimum width is what makes sideways scrolling work: the resizable scroll area stretches
    // the card to the viewport but cannot squeeze it below this value. A negative width counts as
    // 0, as Qt accepts no negative minimum.
    card->setMinimumWidth(std::max(width, 0));
    scroll->setWidget(card);
    scroll->setWidgetResizable(true);
    // Must come after setWidget(), which turns the widget's background filling on. Set earlier, it
    // would be undone.
    card->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// The corner buttons sit over the card's top-right corner, at their own size, whichever of the two
// changes (the buttons come and go with the capture scope).
class CornerKeeper : public QObject {
public:
    // The keeper is a child of the corner and goes with it, so a plain pointer to the corner is
    // enough. The card is held by a QPointer because its lifetime is separate.
    CornerKeeper(QWidget *corner, QWidget *card) : QObject(corner), m_corner(corner), m_card(card)
    {
        // With this constraint the layout resizes the corner whenever its contents change. That
        // raises the Resize event which eventFilter() waits for.
        if (QLayout *row = corner->layout())
            row->setSizeConstraint(QLayout::SetFixedSize);
        corner->installEventFilter(this);
        card->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // place() can resize the corner and so enter itself again; this ends because adjustSize()
        // changes nothing on a widget that already fits.
        if ((watched == m_corner || watched == m_card) && event->type() == QEvent::Resize)
            place();
        // False lets the event go on to the widget; the filter only watches.
        return false;
    }

private:
    void place()
    {
        if (!m_card)
            return;
        // The size must be settled first, since the position is worked out from the corner's
        // width. On a card 600 wide, a corner 60 wide goes to x = 600 - 8 - 60 = 532, which leaves
        // 8 px on the right.
        m_corner->adjustSize();
        m_corner->move(m_card->width() - 8 - m_corner->width(), 8);
        // The corner overlaps the card's contents, so it has to be on top of its siblings to be
        // seen and clicked.
        m_corner->raise();
    }

    QWidget *m_corner;
    QPointer<QWidget> m_card;
};

} // namespace

// The body reads m_color and m_label, not the parameters, which have already been moved from. Both
// are functions, not fixed values, so color() and label() evaluate them anew at each call.
ChartLegendItem::ChartLegendItem(std::function<QColor()> color, std::function<QString()> label, QWidget *parent)
    : QWidget(parent), m_color(std::move(color)), m_label(std::move(label))
{
    setObjectName(QStringLiteral("chart_legend_item"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *swatch = new PaintedBox(m_color, 3);
    swatch->setFixedSize(14, 8);
    row->addWidget(swatch, 0, Qt::AlignVCenter);
    auto *text = new TextLabel(m_label, [] () -> const TextStyle & { return Hub::body(11, Hub::textDim()); });
    text->setMaxLines(1);
    row->addWidget(text, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// --- StarConversionStackedCard

int StarConversionStackedCard::chartHeight(bool fullscreen, std::optional<QSizeF> available)
{
    if (!fullscreen)
        return 220;
    if (!available)
        return 300;
    // An offered height of 900 gives 760. One of 300 would leave 160 and is raised to 200.
    return int(std::max(available->height() - 140, 200.0));
}

int StarConversionStackedCard::fullscreenWidth(int offered, qsizetype groups)
{
    // With 30 groups the content is at least 30 * 56 = 1680 wide; on a page of 1200 it then
    // scrolls, while 10 groups need only 560 and take the full 1200.
    return std::max(offered, int(56 * groups));
}

// Lays out the fixed parts once: header shell, legend, chart. The header's contents and the
// chart's tooltips are filled in by the two calls at the end, which need m_header and m_chart to
// exist.
StarConversionStackedCard::StarConversionStackedCard(QList<TacticalAttackRecord> records, bool fullscreen,
                                                     std::optional<QSizeF> availableSize, QWidget *parent)
    : QWidget(parent), m_records(std::move(records)), m_fullscreen(fullscreen), m_available(availableSize)
{
    setObjectName(QStringLiteral("tactical_star_conversion_card"));
    m_groups = star_conversion::groups(m_records, m_byBase);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new BarCardFrame;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(kBarCardPadding, kBarCardPadding, kBarCardPadding, kBarCardPadding);
    column->setSpacing(0);
    m_header = new QWidget;
    auto *head = new QVBoxLayout(m_header);
    head->setContentsMargins(0, 0, m_fullscreen ? 0 : kCornerReserve, 0);
    column->addWidget(m_header);
    column->addSpacing(10);
    column->addWidget(legendRow({
        new ChartLegendItem([] { return Hub::good(); }, [] { return QStringLiteral("3★"); }),
        new ChartLegendItem([] { return Hub::info(); }, [] { return QStringLiteral("2★"); }),
        new ChartLegendItem([] { return Hub::bad(); }, [] { return QStringLiteral("Fails"); }),
    }));
    column->addSpacing(10);
    QPointer<StarConversionStackedCard> self(this);
    // Starts with no tooltip callback; refresh() installs it together with the final data.
    m_chart = new SegmentBarChart(star_conversion::bars(m_groups), star_conversion::axis(m_groups), {});
    m_chart->setFixedHeight(chartHeight(m_fullscreen, m_available));
    column->addWidget(m_chart);
    if (!m_fullscreen) {
        m_corner = new CardMaximizeButton([self] {
            // The callback holds the card through a QPointer and does nothing once the card is
            // gone.
            if (!self)
                return;
            // Copied at the click, so the page builder never reaches back into this card: later
            // calls of setRecords() here do not alter the open page.
            const QList<TacticalAttackRecord> records = self->m_records;
            const bool byBase = self->m_byBase;
            const qsizetype count = self->m_groups.size();
            FullscreenWidgetScreen::open(
                self,
                [records, count](QSize size) -> QWidget * {
                    return fullscreenBox(new StarConversionStackedCard(records, true, QSizeF(size)),
                                         fullscreenWidth(size.width(), count));
                },
                [byBase] { return star_conversion::title(byBase); });
        });
        // Given a parent but put in no layout, so that it can float over the contents;
        // CornerKeeper does the positioning.
        m_corner->setParent(frame);
        new CornerKeeper(m_corner, this);
        outer->addWidget(new ChartCapture(frame, QStringLiteral("velloran")));
    } else {
        outer->addWidget(frame);
    }
    rebuildHeader();
    refresh();
}

void StarConversionStackedCard::setGroupByBase(bool byBase)
{
    if (byBase == m_byBase)
        return;
    // Set before the two calls below, because both read it: the header for its title and marked
    // button, refresh() for the grouping.
    m_byBase = byBase;
    rebuildHeader();
    refresh();
}

void StarConversionStackedCard::setRecords(QList<TacticalAttackRecord> records)
{
    // The header stays as it is, since its title and toggle depend on the grouping and not on the
    // records.
    m_records = std::move(records);
    refresh();
}

void StarConversionStackedCard::refresh()
{
    m_groups = star_conversion::groups(m_records, m_byBase);
    // The callback captures this list by value, so a hit is looked up in the very groups the bars
    // were drawn from, whatever happens to m_groups later.
    const QList<star_conversion::Group> groups = m_groups;
    m_chart->setData(star_conversion::bars(groups), star_conversion::axis(groups), [groups](segment_bars::Hit hit) {
        // This check must stay ahead of the clamp: with no groups the upper bound would be -1,
        // below the lower bound, and std::clamp is undefined for that.
        if (groups.isEmpty())
            return QList<chart_kit::TooltipItem>();
        return tooltipOf(star_conversion::tooltipLines(groups[std::clamp(hit.group, 0, int(groups.size()) - 1)]));
    });
}

// Replaces the contents of m_header and keeps the widget and its layout, including the right
// margin set in the constructor. Title and buttons get their state when they are created, so a
// change of grouping builds them afresh.
void StarConversionStackedCard::rebuildHeader()
{
    tactical_sheet::clearLayout(m_header->layout());
    auto *row = new QWidget;
    auto *flow = new FlowLayout(10, 8, row);
    // The icon keeps to its title when the row wraps.
    auto *named = new QWidget;
    auto *nl = new QHBoxLayout(named);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->setSpacing(10);
    nl->addWidget(new GlyphIcon(QStringLiteral("stacked_bar_chart"), 20, [] { return Hub::info(); }), 0, Qt::AlignTop);
    // Captures the flag by value, so the title function does not depend on the card.
    auto *title = new TextLabel([byBase = m_byBase] { return star_conversion::title(byBase); },
                                [] () -> const TextStyle & { return Hub::title(15); });
    title->setObjectName(QStringLiteral("star_conversion_title"));
    nl->addWidget(title, 1);
    flow->addWidget(named);
    auto *toggle = new PaintedBox([] { return Hub::surfaceHi(); }, 10);
    toggle->setObjectName(QStringLiteral("star_conversion_toggle"));
    auto *tl = new QHBoxLayout(toggle);
    tl->setContentsMargins(2, 2, 2, 2);
    tl->setSpacing(0);
    QPointer<StarConversionStackedCard> self(this);
    // Exactly one of the two buttons starts marked, as they receive opposite values of m_byBase. A
    // click on the marked one ends at the early return in setGroupByBase().
    auto *army = new MiniSegmentButton([] { return L10n::tr("Exército", "Army", "Ejército"); }, !m_byBase, [self] {
        if (self)
            self->setGroupByBase(false);
    });
    army->setObjectName(QStringLiteral("star_conversion_army"));
    auto *base = new MiniSegmentButton([] { return L10n::tr("Base", "Base", "Base"); }, m_byBase, [self] {
        if (self)
            self->setGroupByBase(true);
    });
    base->setObjectName(QStringLiteral("star_conversion_base"));
    tl->addWidget(army);
    tl->addWidget(base);
    flow->addWidget(toggle);
    // The flow keeps no margins of its own: the corner's room is the header's.
    m_header->layout()->addWidget(row);
}

// --- ArmyComfortEfficiencyCard

int ArmyComfortEfficiencyCard::chartHeight(bool fullscreen, std::optional<QSizeF> available)
{
    if (!fullscreen)
        return 220;
    if (!available)
        return 300;
    // Sets aside 100 where the conversion card takes 140; the fullscreen copy of this card draws
    // no title row. A height of 800 gives 700.
    return int(std::max(available->height() - 100, 200.0));
}

// Unlike the conversion card, the title never changes here, so the header is built once and only
// in the normal card. The fullscreen copy leaves it to the page, which gets the same title
// function.
ArmyComfortEfficiencyCard::ArmyComfortEfficiencyCard(QList<TacticalAttackRecord> records, bool fullscreen,
                                                     std::optional<QSizeF> availableSize, QWidget *parent)
    : QWidget(parent), m_records(std::move(records))
{
    setObjectName(QStringLiteral("tactical_army_comfort_card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new BarCardFrame;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(kBarCardPadding, kBarCardPadding, kBarCardPadding, kBarCardPadding);
    column->setSpacing(0);
    if (!fullscreen) {
        auto *head = new QHBoxLayout;
        head->setContentsMargins(0, 0, kCornerReserve, 0);
        head->setSpacing(8);
        head->addWidget(new GlyphIcon(QStringLiteral("track_changes"), 20, [] { return Hub::textDim(); }), 0,
                        Qt::AlignVCenter);
        auto *title = new TextLabel(&army_comfort::title, [] () -> const TextStyle & { return Hub::title(15); });
        title->setObjectName(QStringLiteral("army_comfort_title"));
        head->addWidget(title, 1, Qt::AlignVCenter);
        column->addLayout(head);
        column->addSpacing(10);
    }
    column->addWidget(legendRow({
        new ChartLegendItem([] { return Hub::good(); },
                            [] {
                                return L10n::tr("Aproveitamento", "Star efficiency", "Aprovechamiento") +
                                       QStringLiteral(" (%)");
                            }),
        new ChartLegendItem([] { return Hub::info(); },
                            [] { return L10n::tr("Destruição Média (%)", "Avg Destruction (%)", "Destrucción Prom. (%)"); }),
    }));
    column->addSpacing(10);
    m_rows = army_comfort::rows(m_records);
    m_chart = new SegmentBarChart(army_comfort::bars(m_rows), army_comfort::axis(), {});
    m_chart->setFixedHeight(chartHeight(fullscreen, availableSize));
    column->addWidget(m_chart);
    if (!fullscreen) {
        QPointer<ArmyComfortEfficiencyCard> self(this);
        m_corner = new CardMaximizeButton([self] {
            if (!self)
                return;
            const QList<TacticalAttackRecord> records = self->m_records;
            // The number of rows decides how wide the page's content must be, by the same 56 px
            // rule as in the conversion card.
            const qsizetype count = self->m_rows.size();
            FullscreenWidgetScreen::open(
                self,
                [records, count](QSize size) -> QWidget * {
                    return fullscreenBox(new ArmyComfortEfficiencyCard(records, true, QSizeF(size)),
                                         StarConversionStackedCard::fullscreenWidth(size.width(), count));
                },
                &army_comfort::title);
        });
        m_corner->setParent(frame);
        new CornerKeeper(m_corner, this);
        outer->addWidget(new ChartCapture(frame, QStringLiteral("velloran")));
    } else {
        outer->addWidget(frame);
    }
    // Passes a copy of m_records, which the method then moves back into the member. The call is
    // needed even though the chart already has its bars, because only setRecords() installs the
    // tooltips.
    setRecords(m_records);
}

void ArmyComfortEfficiencyCard::setRecords(QList<TacticalAttackRecord> records)
{
    m_records = std::move(records);
    m_rows = army_comfort::rows(m_records);
    // Captured by value like the groups of the conversion card, so hit indexes stay in step with
    // the drawn bars. The rod index goes along too and picks the measure in tooltipLines().
    const QList<army_comfort::Row> rows = m_rows;
    m_chart->setData(army_comfort::bars(rows), army_comfort::axis(), [rows](segment_bars::Hit hit) {
        if (rows.isEmpty())
            return QList<chart_kit::TooltipItem>();
        return tooltipOf(army_comfort::tooltipLines(rows[std::clamp(hit.group, 0, int(rows.size()) - 1)], hit.rod));
    });
}

