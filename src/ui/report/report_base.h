#pragma once

// The common base of the reports: the job, the four embedded faces, the characters the body face
// can draw, the kit of blocks the bodies are made of, and the document frame (A4 pages with a
// running header and footer, then one closing page that presents the product). A report class
// supplies only its body (content()).
//
// Lives for one render, on the render worker's thread.

#include "ui/report/report_layout.h"
#include "ui/report/report_records.h"

#include "data/hub/hub_metric.h"

#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QSet>

class DatePeriod;
struct StarDistribution;

namespace report {

// The fixed report palette, whatever the app's theme.
namespace palette {
inline const QColor ink{0x12, 0x1A, 0x33};        // main text, QR code
inline const QColor muted{0x5B, 0x64, 0x82};      // secondary text, notes, running lines
inline const QColor accent{0x8F, 0x5D, 0x00};     // section bars, bullets, links
inline const QColor gold{0xF2, 0xB1, 0x2E};       // star icons
inline const QColor good{0x21, 0x7A, 0x45};       // wins, improvements
inline const QColor bad{0xB5, 0x32, 0x2B};        // losses, fails
inline const QColor warn{0xA8, 0x5A, 0x0C};       // 1-star slices, weak hold rates
inline const QColor info{0x1F, 0x66, 0xC2};       // destruction series, the second clan
inline const QColor hairline{0xE0, 0xE4, 0xED};   // rules, borders, table lines
inline const QColor panel{0xED, 0xF0, 0xF6};      // card fill, alternate rows
inline const QColor headerFill{0xFB, 0xEF, 0xD2}; // table header rows
inline const QColor goodSoft{0xE2, 0xF3, 0xE8};
inline const QColor badSoft{0xFB, 0xE6, 0xE4};
inline const QColor white{0xFF, 0xFF, 0xFF};
} // namespace palette

// "#" and six lower-case hex digits, opacity dropped.
QString hex(const QColor &color);

// Cover rows: (label, value); an empty label shows the value alone.
using CoverRows = QList<QPair<QString, QString>>;

// A tile after the metric tiles of the period summary.
struct MoreTile {
    QString title;
    QString subtitle;
    BlockPtr value;
};

// One line of a line graph: values in percent, one per war, absent where the war has none.
struct ChartSeries {
    QColor color;
    QString label;
    bool line = true;
    bool points = false;
    QList<std::optional<double>> values;
    qreal width = 1;
};

struct DonutSlice {
    double value = 0;
    QColor color;
    BlockPtr label;
    QString valueText;
};

class ReportBase {
public:
    // Margins of the A4 page, in points.
    static constexpr qreal kMarginX = 32;
    static constexpr qreal kMarginY = 30;
    static constexpr char32_t kStar = U'\u2605';

    // Parses the four faces; throws std::runtime_error when one is not a readable TrueType font.
    explicit ReportBase(Job job);
    virtual ~ReportBase();
    ReportBase(const ReportBase &) = delete;
    ReportBase &operator=(const ReportBase &) = delete;

    // The report's body.
    virtual BlockList content() = 0;

    // The complete PDF file. Throws when the layout or the writer fails.
    QByteArray document();
    // The body's pages as the first pass places them (the closing page is not among them).
    QList<Page> bodyPages();
    // The body pages' frame: margins, running lines and their heights.
    PageFrame frame() const;
    // "<name> · <tag> · <kind>", or "A x B · <kind>" for a comparison.
    QString titleLine() const;

    // The text area's width, from the page the writer really writes.
    static qreal width();
    static QSizeF pageSize();

    // Text styles in the report's faces.
    TextStyle text(qreal size, bool bold = false, const QColor &color = palette::ink) const;
    TextStyle title(qreal size, const QColor &color = palette::ink) const;
    TextStyle num(qreal size, const QColor &color = palette::ink) const;

    // The characters the body face draws.
    bool hasGlyph(char32_t cp) const;
    QString clean(const QString &text, const QString &fallback = {}, bool keepStars = false) const;

    BlockPtr section(const QString &title, const QString &subtitle = {}) const;
    BlockPtr tableCell(const QString &text, bool bold = false, const QColor &color = palette::ink,
                       bool right = true) const;
    BlockPtr cell(const QString &text, Qt::Alignment align = Qt::AlignRight, bool bold = false,
                  const QColor &color = palette::ink) const;
    BlockPtr widgetCell(BlockPtr block) const;
    TableRow header(const QStringList &labels, const QSet<int> &leftColumns) const;
    static std::optional<QColor> zebra(int index);
    BlockPtr nameCell(const QString &name, const QString &tag) const;
    BlockPtr note(const QString &text) const;
    BlockPtr star(qreal size) const;
    BlockPtr stars(const QString &text, const TextStyle &style, qreal starSize,
                   Qt::Alignment align = Qt::AlignHCenter) const;
    BlockPtr value(const HubMetric &metric, const TextStyle &style, double value, qreal starSize,
                   Qt::Alignment align = Qt::AlignHCenter) const;
    BlockPtr textWithStars(const QString &text, const TextStyle &style, Qt::Alignment align = Qt::AlignLeft) const;
    // The same, broken between words into as many lines as the width it is laid out at needs.
    BlockPtr wrappedWithStars(const QString &text, const TextStyle &style, Qt::Alignment align = Qt::AlignLeft) const;
    static BoxStyle card(qreal padding = 12);
    BlockPtr side(const QList<BlockPtr> &blocks) const;
    // A heading over a table, with an optional note that goes with the table's last rows.
    BlockPtr titledTable(BlockPtr title, std::shared_ptr<const Table> table, BlockPtr footer = nullptr) const;
    // A table with the report's rules (0.4 pt, or the given width) and its header row repeated.
    std::shared_ptr<const Table> table(QList<TableColumn> columns, QList<TableRow> rows,
                                       qreal ruleWidth = 0.4, bool repeatHeader = true) const;
    // The job's image at `index`, fitted into a square, or the name's initial in a circle.
    BlockPtr picture(int index, const QString &name, const QColor &color = palette::accent, qreal size = 64) const;
    // The initial of a name: its first code point after "#" is removed, upper-cased; "?" when none.
    static QString initialOf(const QString &name);

    // The cover card, its brand block and its chips.
    BlockPtr cover(const CoverRows &rows, const QString &subject, const QString &kind, const QString &name,
                   BlockPtr picture) const;
    BlockPtr brand() const;
    BlockPtr chips(const CoverRows &rows) const;
    // The period summary (tiles) and, with compare values, the table of both periods.
    BlockList summarySections(const QList<HubMetric> &metrics, const MetricMap &current,
                              const std::optional<MetricMap> &compare, const QHash<int, QString> &extra = {},
                              const QList<MoreTile> &more = {}) const;
    // The tiles, three to a row; `extra` is keyed by the metric's index.
    BlockPtr kpis(const QList<HubMetric> &metrics, const MetricMap &current, const std::optional<MetricMap> &compare,
                  const QHash<int, QString> &extra, const QList<MoreTile> &more) const;
    BlockPtr periodTable(const QList<HubMetric> &metrics, const MetricMap &current, const MetricMap &compare) const;
    BlockPtr fewWars() const;
    // A tile card of the given size: title, subtitle (stars as icons), then the body blocks.
    BlockPtr tile(const QString &heading, const QString &subtitle, BlockList body) const;
    static QSizeF kpiTileSize();

    // "25% (3)": the share and its count of the total.
    static QString share(qint64 total, double fraction);
    // dd/MM/yyyy; both days of a period joined by " – "; at least two digits.
    static QString date(const QDate &day);
    static QString range(const DatePeriod &period);
    static QString two(int n);
    // A value x with 0 < x ≤ 1 is a fraction and becomes percent; any other is left as it is.
    static double percent(double x);

    // The graphs.
    BlockPtr lineChart(const QStringList &labels, const QList<ChartSeries> &series, bool framed = true,
                       qreal height = 200) const;
    BlockPtr legend(const QColor &color, const QString &label) const;
    // dd/MM for the first and the last date and about five evenly spaced ones between; others empty.
    static QStringList dateLabels(const QList<QDateTime> &dates);
    BlockPtr donut(const QString &heading, const QList<DonutSlice> &slices,
                   std::optional<QColor> titleColor = std::nullopt) const;
    BlockPtr resultsDonut(const QString &heading, qint64 wins, qint64 losses, qint64 draws,
                          std::optional<QColor> titleColor = std::nullopt) const;
    BlockPtr starsDonut(const QString &heading, const StarDistribution &distribution,
                        std::optional<QColor> titleColor = std::nullopt) const;
    // The change line: "same as before", or an arrow and the size of the change, green when it
    // improves and red when it worsens. A difference that is not finite reads as no change.
    BlockPtr change(const QString &text, bool higherIsBetter, double difference,
                    Qt::Alignment align = Qt::AlignLeft) const;
    BlockPtr arrow(bool up, const QColor &color) const;
    static QString sameAsBefore();

    const Job &job() const { return m_job; }
    // The subject's display name: the cleaned name, else the tag.
    QString displayName(const QString &name, const QString &tag) const;

protected:
    // Running lines and closing page, for the subclasses' tests through bodyPages().
    BlockPtr pageHeader() const;
    BlockPtr pageFooter(int page, int pages) const;
    BlockPtr lastPage() const;

private:
    // What textWithStars draws of a text: what the body face has, spaces and stars.
    QString starText(const QString &text) const;
    QString subjectLine() const;
    QString kindText() const;
    std::optional<QString> shareLine() const;
    QFont face(const QString &family, int weight, qreal size) const;
    QImage iconImage() const;

    Job m_job;
    QRawFont m_regular;
    QString m_bodyFamily;
    QString m_titleFamily;
    QString m_numberFamily;
    QRawFont m_lilita;
    QRawFont m_black;
    // Decoded once, so that the writer embeds it once for all pages.
    QImage m_icon;
};

} // namespace report
