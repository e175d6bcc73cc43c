/*
 * Builds a report of a chosen length and the job that feeds it. probeClan's data goes into a Job
 * through probeJob, which also loads the fonts and the icon; the factory from probeFactory wraps
 * such a job in a ProbeReport, whose content() reads the clan back out of it. ProbeShape sets the
 * number of sections and table rows.
 */
#pragma once

// A report body made of the engine's own blocks, for the engine's tests and benchmark: a picture
// with the subject's name, paragraphs, a kept section and a titled table of `rows` rows. With the
// default sizes the body covers three pages.

#include "ui/report/report_base.h"
#include "ui/report/report_pdf.h"

#include <QFile>

namespace testsupport {

struct ProbeShape {
    int paragraphs = 4;
    int rows = 60;
};

class ProbeReport final : public report::ReportBase {
public:
    ProbeReport(report::Job job, ProbeShape shape) : ReportBase(std::move(job)), m_shape(shape) {}

    report::BlockList content() override
    {
        using namespace report;
        // The job must hold a ClanReportData: with another kind of record std::get throws
        // std::bad_variant_access.
        const auto &clan = std::get<ClanReportData>(job().data);
        BlockList out;
        out.append(named(row({{picture(0, clan.name.isEmpty() ? clan.tag : clan.name), 64, 0},
                              {column({paragraph(displayName(clan.name, clan.tag), title(22), Qt::AlignLeft, true, 2),
                                       paragraph(clan.tag, text(9, true, palette::muted))},
                                      4),
                               0, 1}},
                             14, Qt::AlignVCenter),
                         QStringLiteral("cover")));
        const QString lorem = QStringLiteral(
            "Wars are counted from the first attack to the last; a war that ended in a draw counts for neither "
            "side, and a missed attack lowers the star efficiency of the whole clan for the period. ");
        for (int i = 0; i < m_shape.paragraphs; ++i)
            out.append(named(keep({section(QStringLiteral("Section %1").arg(i + 1), QStringLiteral("3★ rate")),
                                   paragraph(lorem.repeated(3), text(9)), note(QStringLiteral("note %1").arg(i + 1))}),
                             QStringLiteral("section %1").arg(i + 1)));
        // The header is the first entry of the same list, so 60 rows make 61 entries and 0 rows
        // still leave the header.
        QList<TableRow> rows{header({QStringLiteral("Member"), QStringLiteral("Wars"), QStringLiteral("3★ rate")},
                                    {0})};
        // The number in the tag tells the members apart, as they share the clan's name. The wars
        // repeat in a cycle of nine: row 8 shows 8, row 9 shows 0 again.
        for (int r = 0; r < m_shape.rows; ++r)
            rows.append({{nameCell(clan.name, QStringLiteral("#P%1").arg(r)), cell(QString::number(r % 9)),
                          textWithStars(QStringLiteral("%1 3★").arg(r), text(7.5), Qt::AlignRight)},
                         zebra(r)});
        out.append(named(titledTable(section(QStringLiteral("Roster")),
                                     table({{0, 2}, {0, 1}, {0, 1}}, rows)),
                         QStringLiteral("roster")));
        return out;
    }

private:
    ProbeShape m_shape;
};

inline report::ReportFactory probeFactory(ProbeShape shape = {})
{
    // The shape is captured by value, so the factory can outlive the argument it was made from.
    return [shape](report::Job job) -> std::unique_ptr<report::ReportBase> {
        return std::make_unique<ProbeReport>(std::move(job), shape);
    };
}

inline report::ClanReportData probeClan(const QString &name = QStringLiteral("Alpha Wolves"),
                                        const QString &tag = QStringLiteral("#2PQ8"))
{
    report::ClanReportData data;
    data.name = name;
    data.tag = tag;
    data.shareUrl = QStringLiteral("https://velloran.app/link/?clan=2PQ8");
    return data;
}

inline QByteArray readResource(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, just as an empty file does.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A job with the application's fonts and icon, in the given language.
inline report::Job probeJob(report::ReportRecord data = probeClan(), const QString &language = QStringLiteral("en"))
{
    const report::Assets assets;
    // The values are matched by position, so they must keep the order in which Job takes them. The
    // fixed time keeps the clock out of the result.
    report::Job job{std::move(data), readResource(assets.regular), readResource(assets.bold),
                    readResource(assets.black), readResource(assets.lilita), readResource(assets.icon),
                    {}, language, QDateTime(QDate(2026, 3, 3), QTime(9, 5))};
    return job;
}

} // namespace testsupport
