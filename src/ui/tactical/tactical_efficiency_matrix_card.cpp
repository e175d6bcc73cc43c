/*
 * Draws a table of armies against base layouts, with cells coloured by star efficiency or
 * destruction. derive() groups the attack records by index into m_data; rebuild() lays out the
 * header, counters and notes, and rebuildTable() builds the rows for the current width. A new
 * metric or new records go through rebuild(), a changed width through resizeEvent() to
 * rebuildTable() alone. The cell lists are indices into m_records, so the two must change
 * together. Tapping a filled cell opens a sheet with its attacks; the corner button opens a
 * fullscreen copy.
 */
#include "ui/tactical/tactical_efficiency_matrix_card.h"

#include "core/l10n.h"
#include "data/engines/tactical_text.h"
#include "data/models/tactical_slug.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/chart_capture.h"
#include "ui/capture/fullscreen_widget_screen.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/nav/hub_sheet.h"
#include "ui/tactical/tactical_card_frame.h"
#include "ui/tactical/tactical_sheet_chrome.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/focus_chain.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using tactical_sheet::tint;

namespace efficiency_matrix {

// Raises the first character and leaves the rest as it is, so "ring base" becomes "Ring base".
QString cap(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

// Sorts the records into cells keyed by army and layout. A cell holds positions in the given list,
// not copies, so the result is valid only with that same list in that same order. For A/x, A/y, an
// unclassified one and A/x again, cell A/x holds 0 and 3, cell A/y holds 1, army A counts 3 and
// leftOut is 1.
MatrixData derive(const QList<TacticalAttackRecord> &records)
{
    MatrixData d;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const TacticalAttackRecord &r = records[i];
        // One missing tag is enough to leave a record out, since it would have no row or no
        // column. It then counts in leftOut and in neither the army counts nor the cells.
        if (r.army == TacticalAttackRecord::kUnclassified || r.baseStyle == TacticalAttackRecord::kUnclassified) {
            ++d.leftOut;
            continue;
        }
        // The count map doubles as the set of armies already seen, so this test has to come before
        // the increment below, which creates the entry.
        if (!d.armyCounts.contains(r.army))
            d.armies << r.army;
        ++d.armyCounts[r.army];
        if (!d.layouts.contains(r.baseStyle))
            d.layouts << r.baseStyle;
        d.cells[{r.army, r.baseStyle}] << i;
    }
    // Plain code-unit order.
    std::sort(d.armies.begin(), d.armies.end());
    // The sorted lists fix the order of the rows and columns, which therefore does not depend on
    // the order of the records.
    std::sort(d.layouts.begin(), d.layouts.end());
    return d;
}

namespace {

// The numbers of n records, the i-th given by at(i).
template <typename At>
CellNumbers numbersOf(qsizetype n, At at)
{
    // With no records the default numbers are returned, before any of the divisions by n.
    CellNumbers c;
    c.n = n;
    if (c.n == 0)
        return c;
    qint64 stars = 0;
    double destruction = 0;
    double seconds = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const TacticalAttackRecord &r = at(i);
        stars += r.stars;
        destruction += r.destruction;
        // A negative duration adds zero seconds, yet its record still counts in the average: 120 s
        // and -1 s give 60 s.
        seconds += double(std::max<qint64>(r.durationSeconds, 0));
        // Three exclusive groups that add up to n; an attack with one star or none is a fail.
        if (r.stars >= 3)
            ++c.triples;
        else if (r.stars == 2)
            ++c.twoStars;
        else
            ++c.fails;
    }
    // Stars won out of the three possible per attack: 3, 2 and 1 stars make 6 of 9, so 66.7.
    c.starEfficiency = double(stars) / (3.0 * double(c.n)) * 100;
    c.destruction = destruction / double(c.n);
    c.avgTime = seconds / double(c.n);
    return c;
}

} // namespace

CellNumbers cellNumbers(const QList<TacticalAttackRecord> &records)
{
    return numbersOf(records.size(), [&](qsizetype i) -> const TacticalAttackRecord & { return records[i]; });
}

// Reads the records through their positions, so the numbers of a cell need no list of their own.
// Every place must be a valid index into records.
CellNumbers cellNumbers(const QList<TacticalAttackRecord> &records, const QList<qsizetype> &places)
{
    return numbersOf(places.size(), [&](qsizetype i) -> const TacticalAttackRecord & { return records[places[i]]; });
}

// The limits belong to the higher band, and each metric has its own: 75 is green as star
// efficiency but amber as destruction. The value is judged before it is rounded for display.
Band band(double v, bool destruction)
{
    const double green = destruction ? 90 : 75;
    const double amber = destruction ? 75 : 50;
    return v >= green ? Band::green : v >= amber ? Band::amber : Band::red;
}

// The amber shade depends on the palette, so the colour is worked out at each call and not stored.
// Red leaves the switch and shares the final return.
QColor bandTextColor(Band b)
{
    switch (b) {
    case Band::green:
        return Hub::good();
    case Band::amber:
        return AppPalette::current().isLight ? QColor(0xFFB45309) : QColor(0xFFFBBF24);
    case Band::red:
        break;
    }
    return Hub::bad();
}

// The band's background, as a translucent tint whose strength differs between light and dark
// palettes. It belongs with bandTextColor, which colours the text drawn on it.
QColor bandFillColor(Band b)
{
    const bool light = AppPalette::current().isLight;
    switch (b) {
    case Band::green:
        return tint(Hub::good(), light ? 0.14 : 0.18);
    case Band::amber:
        return tint(QColor(0xFFF59E0B), light ? 0.15 : 0.2);
    case Band::red:
        break;
    }
    return tint(Hub::bad(), light ? 0.14 : 0.2);
}

// Finds the widths for w pixels of room. A layout column gets at least 135 px; spare room is
// shared out evenly, and if the minimum does not fit, the table is wider than w and scrolls. With
// 4 layouts, w = 600 needs 145 + 26 + 540 = 711, so it scrolls with columns of 135; w = 1000 needs
// 756, so it fits with columns of (1000 - 26 - 190) / 4 = 196.
TableGeometry tableGeometry(qreal w, qsizetype layouts)
{
    TableGeometry g;
    g.rowHeader = w >= 700 ? 190 : 145;
    g.width = std::max(w, g.rowHeader + 26 + 135.0 * double(layouts));
    // Without layouts there is nothing to divide by, and the column width is 0.
    g.column = layouts > 0 ? (g.width - 26 - g.rowHeader) / double(layouts) : 0;
    g.scrolls = w < g.width;
    return g;
}

// The height of a cell, 54 px unless the card is fullscreen with a known size and at least one
// army. There the height left after 300 px is shared among the armies, within 54 to 96: 900 px and
// 8 armies give 600 / 8 - 12 = 63, 3 armies give 188 and are held at 96, 20 give 18 and are raised
// to 54.
qreal rowHeight(bool fullscreen, std::optional<QSizeF> available, qsizetype armies)
{
    if (!fullscreen || !available || armies < 1)
        return 54;
    return std::clamp((available->height() - 300) / double(armies) - 12, 54.0, 96.0);
}

// One decimal place, so 66.666 reads "66.7%".
QString percentText(double v)
{
    return QString::number(v, 'f', 1) + QLatin1Char('%');
}

QString countText(qsizetype n)
{
    return QStringLiteral("(") + QString::number(n) + QLatin1Char(' ') +
           (n == 1 ? QStringLiteral("atk") : QStringLiteral("atks")) + QLatin1Char(')');
}

// The number stands before the noun in all three languages, so one prefix serves them; the
// singular form is used for exactly 1.
QString leftOutSentence(qsizetype n)
{
    const QString count = QString::number(n) + QLatin1Char(' ');
    const bool one = n == 1;
    return L10n::tr(count + (one ? QStringLiteral("ataque sem") : QStringLiteral("ataques sem")) +
                        QStringLiteral(" exército ou layout ficam fora da matriz."),
                    count + (one ? QStringLiteral("attack") : QStringLiteral("attacks")) +
                        QStringLiteral(" without army or layout left out of the matrix."),
                    count + (one ? QStringLiteral("ataque sin") : QStringLiteral("ataques sin")) +
                        QStringLiteral(" ejército o diseño quedan fuera de la matriz."));
}

// The three counts add up to the cell's attacks: 3, 2 and 1 stars give "1×3★ · 1×2★ · 1×Fail".
QString conversionText(const CellNumbers &c)
{
    return QString::number(c.triples) + QStringLiteral("×3★ · ") + QString::number(c.twoStars) +
           QStringLiteral("×2★ · ") + QString::number(c.fails) + QStringLiteral("×Fail");
}

// Destruction is rounded to a whole percent and a negative duration reads as 0, the same floor
// that the average time uses.
QString attackLine(const TacticalAttackRecord &r)
{
    return QString::number(r.stars) + QStringLiteral("★ (") + QString::number(qint64(std::round(r.destruction))) +
           QStringLiteral("%) · ") + QString::number(std::max<qint64>(r.durationSeconds, 0)) + QLatin1Char('s');
}

// Fewer than 3 attacks warn. counterTooltip uses the same limit, so the colour and the tooltip
// must change together.
QColor counterColor(const tactical_insights::CounterPick &pick)
{
    return pick.bestStat.attacks < 3 ? Hub::warn() : Hub::good();
}

// Under 3 attacks the tooltip is a caution instead of a confidence level. From there 3 and 4 are
// low, 5 to 11 medium, and 12 or more high.
QString counterTooltip(const tactical_insights::CounterPick &pick)
{
    const qint64 a = pick.bestStat.attacks;
    if (a < 3)
        return L10n::tr("Poucos ataques: ainda não é uma recomendação firme.",
                        "Few attacks: not a firm recommendation yet.",
                        "Pocos ataques: aún no es una recomendación firme.");
    return tactical_text::tacticalConfidenceLabel(a < 5    ? tactical_insights::SampleConfidence::low
                                                   : a < 12 ? tactical_insights::SampleConfidence::medium
                                                            : tactical_insights::SampleConfidence::high);
}

// Shows the rate of three-star attacks and the number of attacks behind it: 2 triples in 3 attacks
// read "(67% · 3)" after the army's label. No attacks give a rate of 0 instead of a division by
// zero.
QString counterText(const tactical_insights::CounterPick &pick)
{
    const qint64 a = pick.bestStat.attacks;
    const qint64 rate = a == 0 ? 0 : qint64(std::round(double(pick.bestStat.triples) / double(a) * 100));
    return tactical_slug::label(pick.bestArmy) + QStringLiteral(" (") + QString::number(rate) + QStringLiteral("% · ") +
           QString::number(a) + QLatin1Char(')');
}

} // namespace efficiency_matrix

using namespace efficiency_matrix;

namespace {

TextLabel *matrixLabel(std::function<QString()> text, std::function<const TextStyle &()> style)
{
    return new TextLabel(std::move(text), std::move(style));
}

} // namespace

// One half of the metric switch. The selected state is fixed when it is built; the card changes it
// by building new buttons. The pill takes the tap and sits directly inside this widget, a nesting
// that rebuild() relies on when it restores the keyboard focus.
MiniSegmentButton::MiniSegmentButton(std::function<QString()> text, bool selected, std::function<void()> onTap,
                                     QWidget *parent)
    : QWidget(parent), m_selected(selected)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *pill = new PaintedBox([selected] { return selected ? Hub::accent() : QColor(Qt::transparent); }, 8, {}, 1,
                                std::move(onTap));
    pill->setObjectName(QStringLiteral("mini_segment"));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 5, 10, 5);
    auto *l = matrixLabel(std::move(text), [selected]() -> const TextStyle & {
        return Hub::title(11, selected ? Hub::onAccent() : Hub::textDim());
    });
    l->setMaxLines(1);
    row->addWidget(l);
    outer->addWidget(pill);
}

// A small caption over a value, both on a tint of the one colour. The value is a finished string;
// the caption is a function, so it can follow the language.
MiniStatBadge::MiniStatBadge(std::function<QString()> text, QString value, QColor color, QWidget *parent)
    : QWidget(parent), m_value(value)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new PaintedBox([color] { return tint(color, 0.12); }, 10);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);
    column->addWidget(matrixLabel(std::move(text), []() -> const TextStyle & { return Hub::body(10, Hub::textDim()); }));
    auto *v = matrixLabel([value] { return value; }, [color]() -> const TextStyle & { return Hub::title(12, color); });
    v->setObjectName(QStringLiteral("badge_value"));
    column->addWidget(v);
    outer->addWidget(box);
}

namespace {

using SlotBox = SlotTextHost<PaintedBox>;

// A table row: the army's name and count, its cells, and the 1-px line along its bottom.
class MatrixRow : public SlotTextHost<QWidget> {
protected:
    void paintBase(QPaintEvent *) override
    {
        // A filled rectangle, not a stroked line, keeps the rule within the last pixel row: in a
        // row 67 px high it covers 66 to 67.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath line;
        line.addRect(QRectF(0, height() - 1, width(), 1));
        p.fillPath(line, tint(Hub::outline(), 0.5));
    }
};

// A stretch of a column that takes no width of its own.
QSpacerItem *columnStretch()
{
    return new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Expanding);
}

} // namespace

// Builds the cell for one army and layout. places are positions in records; when there are none
// the cell is a dash without a tap action, at the same height as its neighbours. Otherwise
// showDestruction chooses the value shown, and the band of that value colours both the fill and
// the texts.
QWidget *buildMatrixCell(QWidget *context, const QString &army, const QString &layout,
                         const QList<TacticalAttackRecord> &records, const QList<qsizetype> &places, qreal r,
                         bool showDestruction)
{
    const int height = int(std::round(r));
    if (places.isEmpty()) {
        auto *box = new SlotBox([] { return tint(Hub::surfaceHi(), 0.55); }, 10);
        box->setObjectName(QStringLiteral("matrix_cell_empty"));
        box->setFixedHeight(height);
        auto *l = new QHBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->addItem(box->texts().add(QStringLiteral("-"),
                                    []() -> const TextStyle & { return Hub::title(13, Hub::textDim()); },
                                    Qt::AlignCenter));
        return box;
    }
    const CellNumbers c = cellNumbers(records, places);
    const double v = showDestruction ? c.destruction : c.starEfficiency;
    const Band b = band(v, showDestruction);
    // The tap may come after the context widget has gone; the guarded pointer is then null and no
    // sheet opens.
    QPointer<QWidget> ctx(context);
    // The cell's own records are gathered at a tap.
    auto *box = new SlotBox([b] { return bandFillColor(b); }, 10, PaintedBox::ColorFn{}, 1,
                            [ctx, army, layout, records, places, c] {
                                if (!ctx)
                                    return;
                                // Indexing is sound here because the closure holds its own copy of
                                // the list beside the places, so a later setRecords() on the card
                                // does not affect it. Both percentages go along, whichever one the
                                // cell shows.
                                QList<TacticalAttackRecord> own;
                                own.reserve(places.size());
                                for (const qsizetype i : places)
                                    own.append(records[i]);
                                showCellBreakdownDialog(ctx, army, layout, own, c.starEfficiency, c.destruction);
                            });
    box->setObjectName(QStringLiteral("matrix_cell"));
    box->setProperty("army", army);
    box->setProperty("layout", layout);
    box->setFixedHeight(height);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(2);
    // This stretch and the one at the end centre the value and the count in the fixed height.
    column->addStretch(1);
    auto *value = matrixLabel([v] { return percentText(v); }, [b]() -> const TextStyle & { return Hub::title(13, bandTextColor(b)); });
    value->setObjectName(QStringLiteral("matrix_cell_value"));
    value->setAlignment(Qt::AlignHCenter);
    value->setMaxLines(1);
    column->addWidget(value);
    // The count goes through the box's text slots, not a label widget of its own, which keeps the
    // number of widgets in a large table down.
    column->addItem(box->texts().add(
        countText(c.n), [b]() -> const TextStyle & { return Hub::body(10, tint(bandTextColor(b), 0.9)); },
        Qt::AlignHCenter, 1));
    column->addStretch(1);
    return box;
}

namespace {

// The cell sheet's surface: Hub::surface with 24-px top corners.
class MatrixCellSheet : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r(rect());
        // Runs from the bottom left up and around clockwise. Each arc's rectangle is 48 px, twice
        // the radius, and a negative sweep turns clockwise: 180 to 90 degrees for the left corner,
        // 90 to 0 for the right. The bottom corners stay square.
        path.moveTo(r.bottomLeft());
        path.lineTo(r.left(), r.top() + 24);
        path.arcTo(QRectF(r.left(), r.top(), 48, 48), 180, -90);
        path.lineTo(r.right() - 24, r.top());
        path.arcTo(QRectF(r.right() - 48, r.top(), 48, 48), 90, -90);
        path.lineTo(r.bottomRight());
        path.closeSubpath();
        p.fillPath(path, Hub::surface());
    }
};

// The content of a cell's sheet: handle, title, four badges and the first attacks. The two
// percentages come from the caller, while the average time and the conversion are counted here
// from records, so the arguments have to describe that same list.
QWidget *matrixCellSheet(const QString &army, const QString &layout, const QList<TacticalAttackRecord> &records,
                   double starEfficiency, double destruction)
{
    auto *sheet = new MatrixCellSheet;
    sheet->setObjectName(QStringLiteral("matrix_cell_sheet"));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(0);
    auto *handle = new PaintedBox([] { return Hub::outline(); }, 4);
    handle->setFixedSize(40, 4);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(new GlyphIcon(QStringLiteral("analytics"), 22, [] { return Hub::textDim(); }), 0, Qt::AlignVCenter);
    auto *t = matrixLabel([army, layout] { return army + QStringLiteral("  ×  ") + cap(layout); },
                    []() -> const TextStyle & { return Hub::title(16); });
    t->setObjectName(QStringLiteral("matrix_sheet_title"));
    title->addWidget(t, 1);
    column->addLayout(title);
    column->addSpacing(12);

    const CellNumbers c = cellNumbers(records);
    auto *badges = new QWidget;
    auto *flow = new FlowLayout(8, 8, badges);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(new MiniStatBadge([] { return L10n::tr("Aproveitamento", "Star efficiency", "Aprovechamiento"); },
                                      percentText(starEfficiency), Hub::good()));
    flow->addWidget(new MiniStatBadge([] { return L10n::tr("Destruição", "Destruction", "Destrucción"); },
                                      percentText(destruction), Hub::info()));
    flow->addWidget(new MiniStatBadge([] { return L10n::tr("Tempo Médio", "Avg Time", "Tiempo Prom."); },
                                      QString::number(qint64(std::round(c.avgTime))) + QLatin1Char('s'), Hub::accent()));
    flow->addWidget(new MiniStatBadge([] { return L10n::tr("Conversão", "Conversion", "Conversión"); },
                                      conversionText(c), Hub::warn()));
    column->addWidget(badges);
    column->addSpacing(12);
    column->addWidget(matrixLabel([] { return L10n::tr("Execuções registradas", "Recorded executions", "Ejecuciones registradas"); },
                            []() -> const TextStyle & { return Hub::caption(Hub::textDim()); }));
    // At most six attacks are listed, in the order of records; the badges above still cover all of
    // them.
    for (qsizetype i = 0; i < std::min<qsizetype>(records.size(), 6); ++i) {
        const TacticalAttackRecord &r = records[i];
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(8);
        // The same three groups as in the conversion badge: three stars, two stars, and anything
        // lower as a fail.
        const QString icon = r.stars >= 3 ? QStringLiteral("stars") : r.stars == 2 ? QStringLiteral("star_half")
                                                                                  : QStringLiteral("cancel");
        const int stars = int(r.stars);
        row->addWidget(new GlyphIcon(icon, 16, [stars] {
            return stars >= 3 ? Hub::good() : stars == 2 ? Hub::info() : Hub::bad();
        }), 0, Qt::AlignVCenter);
        auto *name = matrixLabel([n = r.playerName] { return n; }, []() -> const TextStyle & { return Hub::title(12, Hub::text()); });
        name->setMaxLines(1);
        row->addWidget(name, 1);
        auto *line = matrixLabel([l = attackLine(r)] { return l; },
                           []() -> const TextStyle & { return Hub::body(12, Hub::textDim(), 500); });
        line->setObjectName(QStringLiteral("matrix_sheet_attack"));
        row->addWidget(line, 0);
        column->addLayout(row);
    }
    return sheet;
}

} // namespace

// Opens the sheet and returns without waiting for it to close. The context decides the height
// limit: a window 800 px high allows 704, and without a context there is no practical limit.
// Content beyond the limit scrolls.
void showCellBreakdownDialog(QWidget *context, const QString &army, const QString &layout,
                             const QList<TacticalAttackRecord> &records, double starEfficiency, double destruction)
{
    SheetOptions options;
    // The sheet's content paints its own surface, so the area outside its rounded top corners has
    // to stay clear.
    options.backgroundColor = Qt::transparent;
    const int maxHeight = context ? int(context->window()->height() * 0.88) : QWIDGETSIZE_MAX;
    // Captures by value, so the builder does not depend on the arguments of this call still being
    // alive when it runs.
    options.builder = [=]() -> QWidget * {
        QScrollArea *scroll = clear_scroll::fitted(maxHeight);
        clear_scroll::setContent(scroll, matrixCellSheet(army, layout, records, starEfficiency, destruction));
        return scroll;
    };
    auto task = showHubSheet(context, std::move(options));
}

// The card's painted background. It holds the body and the corner button and stays in place when
// the body is built again.
class TacticalEfficiencyMatrixCard::Frame : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Hub::card().paint(p, QRectF(rect()));
    }
};

QString TacticalEfficiencyMatrixCard::title()
{
    return L10n::tr("Matriz de Eficiência: Exército vs Layout de Base", "Efficiency Matrix: Army vs Base Layout",
                    "Matriz de Eficiencia: Ejército vs Diseño de Base");
}

// Sets up the parts that last: the frame, the empty m_body and, outside fullscreen, the corner
// button and the capture wrapper. rebuild() then fills m_body and is the one to repeat. The
// frame's margins of 20 px on each side are the 40 that the width calculations in the other
// methods subtract.
TacticalEfficiencyMatrixCard::TacticalEfficiencyMatrixCard(QList<TacticalAttackRecord> records, bool fullscreen,
                                                           std::optional<QSizeF> availableSize, QWidget *parent)
    : QWidget(parent), m_records(std::move(records)), m_fullscreen(fullscreen), m_available(availableSize)
{
    setObjectName(QStringLiteral("tactical_matrix_card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new Frame;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    m_body = new QWidget;
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    column->addWidget(m_body);
    if (!m_fullscreen) {
        QPointer<TacticalEfficiencyMatrixCard> self(this);
        m_corner = new CardMaximizeButton([self] {
            if (!self)
                return;
            // Copied at the press, so the fullscreen card shows the records of that moment and
            // does not follow a later setRecords(). It gets the records and the size, not the
            // metric selected here.
            const QList<TacticalAttackRecord> records = self->m_records;
            FullscreenWidgetScreen::open(
                self,
                [records](QSize size) -> QWidget * {
                    auto *scroll = new QScrollArea;
                    scroll->setFrameShape(QFrame::NoFrame);
                    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                    auto *card = new TacticalEfficiencyMatrixCard(records, true, QSizeF(size));
                    card->setMinimumWidth(std::max(size.width(), 0));
                    scroll->setWidget(card);
                    scroll->setWidgetResizable(true);
                    // Must come after setWidget(), which turns the widget's background fill on.
                    card->setAutoFillBackground(false);
                    scroll->viewport()->setAutoFillBackground(false);
                    return scroll;
                },
                &TacticalEfficiencyMatrixCard::title);
        });
        // The button is in no layout, so resizeEvent() has to place it and keep it above the body.
        m_corner->setParent(frame);
        outer->addWidget(new ChartCapture(frame, QStringLiteral("velloran")));
    } else {
        outer->addWidget(frame);
    }
    rebuild();
}

// Goes through a full rebuild because the switch, the explanation and every cell depend on the
// metric.
void TacticalEfficiencyMatrixCard::setShowDestruction(bool on)
{
    m_showDestruction = on;
    rebuild();
}

// Replaces the list and rebuilds at once, as the indices in m_data belong to the old one.
void TacticalEfficiencyMatrixCard::setRecords(QList<TacticalAttackRecord> records)
{
    m_records = std::move(records);
    rebuild();
}

void TacticalEfficiencyMatrixCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the button 8 px from the top and right edges. Raising it matters because the body is
    // built anew underneath.
    if (m_corner) {
        m_corner->adjustSize();
        m_corner->move(width() - 8 - m_corner->width(), 8);
        m_corner->raise();
    }
    // Only a change of width needs a new table. Setting the table's height can resize the card
    // again, and this test keeps such a height change from starting another build.
    if (std::abs(qreal(width() - 40) - m_tableWidthFor) > 0.5)
        rebuildTable();
    fitCounters();
}

// Sets the height of the counters row from the chips and the current width. It does nothing when
// there are no counters, as m_counters is then null.
void TacticalEfficiencyMatrixCard::fitCounters()
{
    if (!m_counters || !m_counters->widget())
        return;
    // Room for the scroll bar only while the chips overflow.
    const QWidget *row = m_counters->widget();
    // The row's minimum width is the full width of its chips, set in rebuild(), so it can be
    // compared with the room inside the card's margins.
    const bool overflow = row->minimumWidth() > width() - 40;
    m_counters->setFixedHeight(row->sizeHint().height() +
                               (overflow ? m_counters->horizontalScrollBar()->sizeHint().height() + 2 : 0));
}

// Derives the data again and replaces everything in m_body. The order matters: the focused switch
// is noted before the layout is cleared, the pointers to old children are reset straight after,
// and the focus returns once the new switch exists. The table itself is left to rebuildTable().
void TacticalEfficiencyMatrixCard::rebuild()
{
    m_data = derive(m_records);
    // A switch pressed from the keyboard builds the body again: its focus goes to the new switch.
    const QWidget *focused = QApplication::focusWidget();
    const QString focusedSwitch = focused && m_body->isAncestorOf(focused) && focused->parentWidget() &&
                                          qobject_cast<MiniSegmentButton *>(focused->parentWidget())
                                      ? focused->parentWidget()->objectName()
                                      : QString();
    auto *body = static_cast<QVBoxLayout *>(m_body->layout());
    tactical_sheet::clearLayout(body);
    // These point into the body just cleared. While they are null, fitCounters() and
    // rebuildTable() return early.
    m_scroll = nullptr;
    m_table = nullptr;
    m_counters = nullptr;
    QPointer<TacticalEfficiencyMatrixCard> self(this);

    auto *header = new QWidget;
    auto *flow = new FlowLayout(10, 8, header);
    // The right margin leaves room for the corner button, which lies over the frame and exists
    // only outside fullscreen.
    flow->setContentsMargins(0, 0, m_fullscreen ? 0 : 76, 0);
    if (!m_fullscreen) {
        // The icon keeps to its title when the row wraps.
        auto *named = new QWidget;
        auto *nl = new QHBoxLayout(named);
        nl->setContentsMargins(0, 0, 0, 0);
        nl->setSpacing(10);
        nl->addWidget(new GlyphIcon(QStringLiteral("local_fire_department"), 20, [] { return Hub::textDim(); }), 0,
                      Qt::AlignTop);
        auto *t = matrixLabel(&TacticalEfficiencyMatrixCard::title, []() -> const TextStyle & { return Hub::title(15); });
        t->setObjectName(QStringLiteral("matrix_title"));
        nl->addWidget(t, 1);
        flow->addWidget(named);
    }
    auto *toggle = new PaintedBox([] { return Hub::surfaceHi(); }, 10);
    toggle->setObjectName(QStringLiteral("matrix_metric_switch"));
    auto *tl = new QHBoxLayout(toggle);
    tl->setContentsMargins(2, 2, 2, 2);
    tl->setSpacing(0);
    // The object names of the two switches also serve to find the matching new button when the
    // focus is restored, so they must stay distinct and unchanged between rebuilds.
    auto *stars = new MiniSegmentButton(
        [] { return L10n::tr("Aproveitamento", "Star efficiency", "Aprovechamiento") + QStringLiteral(" (%)"); },
        !m_showDestruction, [self] {
            if (self)
                self->setShowDestruction(false);
        });
    stars->setObjectName(QStringLiteral("matrix_show_stars"));
    auto *dest = new MiniSegmentButton([] { return L10n::tr("Destruição (%)", "Destruction (%)", "Destrucción (%)"); },
                                       m_showDestruction, [self] {
                                           if (self)
                                               self->setShowDestruction(true);
                                       });
    dest->setObjectName(QStringLiteral("matrix_show_destruction"));
    tl->addWidget(stars);
    tl->addWidget(dest);
    flow->addWidget(toggle);
    body->addWidget(header);
    body->addSpacing(10);

    auto *diag = new PaintedBox([] { return tint(Hub::info(), 0.1); }, 10);
    auto *dl = new QVBoxLayout(diag);
    dl->setContentsMargins(12, 10, 12, 10);
    // A copy for the label's closure, which then needs no access to the card.
    const bool destruction = m_showDestruction;
    auto *diagText = matrixLabel(
        [destruction] {
            const QString head = L10n::tr("Diagnóstico: ", "Diagnostics: ", "Diagnósticos: ");
            // The limits in these sentences repeat those in band(); a change there has to be made
            // here too, in three languages.
            const QString text = destruction
                ? L10n::tr("Destruição média por exército contra cada modelo defensivo. Verde ≥ 90%, Amarelo ≥ 75%, Vermelho < 75%.",
                           "Average destruction per army against each defensive layout. Green ≥ 90%, Amber ≥ 75%, Red < 75%.",
                           "Destrucción promedio por ejército contra cada diseño defensivo. Verde ≥ 90%, Ámbar ≥ 75%, Rojo < 75%.")
                : L10n::tr("Aproveitamento de estrelas por exército contra cada modelo defensivo. Verde ≥ 75%, Amarelo ≥ 50%, Vermelho < 50%.",
                           "Star efficiency per army against each defensive layout. Green ≥ 75%, Amber ≥ 50%, Red < 50%.",
                           "Aprovechamiento de estrellas por ejército contra cada diseño defensivo. Verde ≥ 75%, Ámbar ≥ 50%, Rojo < 50%.");
            return head + text;
        },
        []() -> const TextStyle & { return Hub::body(11, Hub::text()); });
    diagText->setObjectName(QStringLiteral("matrix_diagnostics"));
    dl->addWidget(diagText);
    body->addWidget(diag);

    // Worked out from the whole record list, not from m_data.
    const QList<tactical_insights::CounterPick> counters = tactical_insights::TacticalInsights::counters(m_records);
    if (!counters.isEmpty()) {
        body->addSpacing(10);
        auto *row = new QWidget;
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(8);
        rl->addWidget(matrixLabel([] { return L10n::tr("Melhores Counters:", "Best Counters:", "Mejores Counters:"); },
                            []() -> const TextStyle & { return Hub::caption(Hub::textDim()); }));
        for (const tactical_insights::CounterPick &pick : counters) {
            const QColor colour = counterColor(pick);
            // Icons and texts painted into the chip's layout.
            auto *chip = new SlotBox([colour] { return tint(colour, 0.12); }, 8);
            chip->setObjectName(QStringLiteral("matrix_counter"));
            chip->setToolTip(counterTooltip(pick));
            auto *cl = new QHBoxLayout(chip);
            cl->setContentsMargins(8, 5, 8, 5);
            cl->setSpacing(4);
            SlotTexts &texts = chip->texts();
            cl->addItem(texts.addIcon(QStringLiteral("shield"), 12, [] { return Hub::info(); }));
            cl->addItem(texts.add(cap(pick.base), []() -> const TextStyle & { return Hub::title(12, Hub::info()); },
                                  Qt::AlignLeft | Qt::AlignTop, 1));
            cl->addItem(texts.addIcon(QStringLiteral("arrow_forward"), 11, [] { return Hub::textDim(); }));
            cl->addItem(texts.addIcon(QStringLiteral("bolt"), 12, [colour] { return colour; }));
            cl->addItem(texts.add(counterText(pick), [colour]() -> const TextStyle & { return Hub::title(10, colour); },
                                  Qt::AlignLeft | Qt::AlignTop, 1));
            rl->addWidget(chip);
        }
        // Takes the spare width, so the chips stay together at the left when the row is wider than
        // they need.
        rl->addStretch(1);
        QScrollArea *scroll = clear_scroll::sideways();
        scroll->setObjectName(QStringLiteral("matrix_counters"));
        // The chips keep their width; the row scrolls instead.
        row->setMinimumWidth(row->sizeHint().width());
        scroll->setWidget(row);
        scroll->setWidgetResizable(true);
        // After setWidget(), which switches the background fill on.
        row->setAutoFillBackground(false);
        body->addWidget(scroll);
        m_counters = scroll;
        // A rebuild without a change of size brings no resize event, so the height is set here as
        // well.
        fitCounters();
    }
    body->addSpacing(12);
    m_scroll = clear_scroll::sideways();
    m_scroll->setObjectName(QStringLiteral("matrix_table_scroll"));
    // The table keeps the fixed width it is given and may be wider than the viewport, which is
    // what makes it scroll sideways.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    body->addWidget(m_scroll);

    // derive() adds an army and a layout from the same record, so both lists are empty together.
    // The note then stands under a table that has just its header row.
    if (m_data.armies.isEmpty() || m_data.layouts.isEmpty()) {
        body->addSpacing(10);
        auto *none = matrixLabel([] {
            return L10n::tr("Nenhum ataque com exército e layout informados ainda.",
                            "No attacks with both army and layout set yet.",
                            "Aún no hay ataques con ejército y diseño informados.");
        }, []() -> const TextStyle & { return Hub::body(12, Hub::textDim()); });
        none->setObjectName(QStringLiteral("matrix_none"));
        body->addWidget(none);
    }
    if (m_data.leftOut >= 1) {
        body->addSpacing(8);
        auto *left = matrixLabel([n = m_data.leftOut] { return leftOutSentence(n); },
                           []() -> const TextStyle & { return Hub::body(11, Hub::textDim()); });
        left->setObjectName(QStringLiteral("matrix_left_out"));
        body->addWidget(left);
    }
    // Marks that no table matches the current body, so the first resize to a usable width passes
    // the half-pixel test in resizeEvent().
    m_tableWidthFor = -1;
    // A card not yet given a size builds its table at its first resize, at the real width.
    if (testAttribute(Qt::WA_Resized))
        rebuildTable();
    // The old button is gone, so the new one is looked up by the same name and its inner pill,
    // which takes the taps, gets the focus.
    if (!focusedSwitch.isEmpty()) {
        if (auto *button = m_body->findChild<MiniSegmentButton *>(focusedSwitch))
            if (auto *pill = button->findChild<QWidget *>(QStringLiteral("mini_segment")))
                pill->setFocus(Qt::OtherFocusReason);
    }
}

// Builds the header and one row per army for the current width and swaps the result into m_scroll.
// It reads m_data and m_records as rebuild() left them, so it can run alone after a resize. It
// does nothing while there is no scroll area.
void TacticalEfficiencyMatrixCard::rebuildTable()
{
    if (!m_scroll)
        return;
    const qreal w = std::max(0, width() - 40);
    m_tableWidthFor = w;
    m_geometry = tableGeometry(w, m_data.layouts.size());
    const qreal r = rowHeight(m_fullscreen, m_available, m_data.armies.size());
    const int a = int(m_geometry.rowHeader);
    // Whole pixels, rounded down, so the columns together do not exceed the table. At w = 1500
    // with 7 layouts a column is 183.4 and becomes 183; the trailing stretch takes the remainder
    // in the header and the rows alike.
    const int e = int(std::floor(m_geometry.column));

    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("matrix_table"));
    auto *column = new QVBoxLayout(table);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *head = new SlotBox([] { return Hub::surfaceHi(); }, 10);
    auto *hl = new QHBoxLayout(head);
    // The left margin of 12 and the first column's width are the same in the header and the rows,
    // which keeps the columns in line.
    hl->setContentsMargins(12, 10, 12, 10);
    hl->setSpacing(0);
    auto *corner = matrixLabel([] { return L10n::tr("Exército / base", "Army / base", "Ejército / base"); },
                         []() -> const TextStyle & { return Hub::caption(Hub::textDim()); });
    corner->setObjectName(QStringLiteral("matrix_corner"));
    corner->setFixedWidth(a);
    hl->addWidget(corner);
    for (const QString &layout : m_data.layouts)
        hl->addItem(head->texts().add(cap(layout), []() -> const TextStyle & { return Hub::caption(Hub::text()); },
                                      Qt::AlignHCenter, 1, SlotTexts::Width::fixed, e));
    hl->addStretch(1);
    column->addWidget(head);

    QPointer<TacticalEfficiencyMatrixCard> self(this);
    for (const QString &army : m_data.armies) {
        auto *row = new MatrixRow;
        row->setObjectName(QStringLiteral("matrix_row"));
        auto *rl = new QHBoxLayout(row);
        // The last pixel is the row's line.
        rl->setContentsMargins(12, 6, 12, 6 + 1);
        rl->setSpacing(0);
        auto *nl = new QVBoxLayout;
        nl->setContentsMargins(0, 0, 0, 0);
        nl->setSpacing(0);
        // Together with the stretch after the count, this centres the two lines beside the cells.
        nl->addItem(columnStretch());
        nl->addItem(row->texts().add(army, []() -> const TextStyle & { return Hub::title(13, Hub::text()); },
                                     Qt::AlignLeft | Qt::AlignTop, 1, SlotTexts::Width::fixed, a));
        nl->addItem(row->texts().add(QString::number(m_data.armyCounts.value(army)) + QStringLiteral(" atks"),
                                     []() -> const TextStyle & { return Hub::body(12, Hub::textDim(), 500); },
                                     Qt::AlignLeft | Qt::AlignTop, 0, SlotTexts::Width::fixed, a));
        nl->addItem(columnStretch());
        rl->addLayout(nl);
        for (const QString &layout : m_data.layouts) {
            // 4 px each side of the cell.
            rl->addSpacing(4);
            // A pair without records is missing from the map and yields an empty list, which
            // becomes the dash cell.
            QWidget *cell = buildMatrixCell(this, army, layout, m_records, m_data.cells.value({army, layout}), r, m_showDestruction);
            // With the 4 px on each side the cell takes exactly the header's column width: for 135
            // that is 4 + 127 + 4.
            cell->setFixedWidth(std::max(0, e - 8));
            rl->addWidget(cell);
            rl->addSpacing(4);
        }
        rl->addStretch(1);
        column->addWidget(row);
    }
    const int tw = int(std::ceil(m_geometry.width));
    // The scroll area does not resize its widget, so the table needs its final width and height
    // before it is handed over.
    table->setFixedWidth(tw);
    table->setFixedHeight(column->sizeHint().height());
    // setWidget() would delete the previous table on the spot. Taking it out first and deleting it
    // later lets an event still being handled by one of its cells finish.
    QWidget *old = m_scroll->takeWidget();
    if (old)
        old->deleteLater();
    m_scroll->setWidget(table);
    table->setAutoFillBackground(false);
    m_table = table;
    // The area is as high as the whole table, plus the scroll bar when the columns do not fit, so
    // the rows need no vertical scrolling of their own.
    m_scroll->setFixedHeight(table->height() + (m_geometry.scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0));
    // The new controls joined the window's focus chain at its end: the corner's buttons, the switch
    // and the cells go back to the card's place.
    QList<QWidget *> stops = focus_chain::tabStops(m_corner);
    // The corner's stops come first, then the body's. This has to follow the swap above, so that
    // the new cells are found and the old ones are not.
    stops += focus_chain::tabStops(m_body);
    focus_chain::placeAfter(focus_chain::stopBefore(this), stops);
}
