/*
 * Renders player and clan comparison records to real PDFs and checks what a reader would find in
 * them. renderRecord turns a fixture record into bytes, reads them back with the poppler tools and
 * gathers text, footers, fonts and title in a Rendered, which the tests then search. Fixtures are
 * edited before rendering, so an expectation about a missing section rests on the data changed
 * above it. The last test also calls CompareReport's static helpers directly, where a boundary is
 * easier to see than in page text.
 */
#include "pdf_tools.h"
#include "support/report_fixtures.h"
#include "support/report_probe.h"

#include "ui/report/compare_report.h"
#include "ui/report/player_report.h"
#include "ui/report/report_entries.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace report;

namespace player_compare_report_test {

namespace {

// Every page's text, and the page count, of a rendered record.
struct Rendered {
    QString text;
    int pages = 0;
    QList<QPair<QString, bool>> fonts;
    QString title;
    QString last;
    // One entry per page in page order, empty where no page number was found, so the index is the
    // page number minus one.
    QList<QString> footers;
};

// With VELLORAN_REPORT_OUT=<folder> and a name, the file is kept there, to look at its pages.
Rendered renderRecord(const ReportRecord &data, const QString &language = QStringLiteral("en"),
                      const QString &keptAs = {})
{
    const QByteArray bytes = render(testsupport::probeJob(data, language), makeReport);
    if (const QString out = qEnvironmentVariable("VELLORAN_REPORT_OUT"); !out.isEmpty() && !keptAs.isEmpty()) {
        QFile file(out + QLatin1Char('/') + keptAs);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    const pdftools::Pdf pdf(bytes);
    Rendered out;
    // If pdfinfo gives no output this is 0, and the loop then leaves text, last and footers empty.
    out.pages = pdf.pages();
    for (int i = 1; i <= out.pages; ++i) {
        const QString page = pdf.page(i);
        out.text += page;
        // English footers read "Page 2 of 5", Portuguese and Spanish ones "Página 2 de 5". The
        // whole phrase is kept, so its end can be compared with the page count.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("(?:Page|Página) (\\d+) (?:of|de) (\\d+)")).match(page);
        out.footers.append(m.hasMatch() ? m.captured(0) : QString());
        if (i == out.pages)
            out.last = page;
    }
    out.fonts = pdf.fonts();
    out.title = pdf.info(QStringLiteral("Title"));
    return out;
}

// Checks what both kinds of report share: exactly four faces, all embedded, and a numbered footer
// on each page but the closing one.
void expectFourFacesAndFullFooters(const Rendered &r)
{
    QStringList names;
    for (const auto &[name, embedded] : r.fonts) {
        EXPECT_TRUE(embedded) << name.toStdString();
        names.append(name);
    }
    // A face may be listed more than once and the listing order means nothing here, so the names
    // become a sorted set. They are compared whole: a subset tag such as "ABCDEF+" before a name
    // would fail.
    names.removeDuplicates();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("LilitaOne"), QStringLiteral("Nunito-Black"),
                                  QStringLiteral("Nunito-Bold"), QStringLiteral("Nunito-Regular")}));
    // The bound leaves out the closing page. The space before %1 matters: with 5 pages, "Page 2 of
    // 15" ends with "5" but not with " 5".
    for (int i = 0; i + 1 < r.footers.size(); ++i)
        EXPECT_TRUE(r.footers[i].endsWith(QStringLiteral(" %1").arg(r.pages))) << r.footers[i].toStdString();
    EXPECT_TRUE(r.footers.last().isEmpty()) << "the closing page has no page number";
}

} // namespace

TEST(PlayerReportTest, ThePlayerReportShowsItsSectionsFeedbackAndWars)
{
    const Rendered r = renderRecord(testsupport::playerFixture(), QStringLiteral("en"), QStringLiteral("player-fixture.pdf"));
    EXPECT_EQ(r.title, QStringLiteral("Kira · #P2Y9 · Player report"));
    qsizetype last = -1;
    // Each search starts just after the previous heading, so the list checks order as well as
    // presence. A missing heading gives -1, which fails the comparison; last then becomes -1 and
    // the next search starts from the top, so one gap does not fail the rest.
    for (const char *heading : {"Period summary", "Trend", "Attacks", "Defense", "Performance feedback",
                                "Wars in the period"}) {
        const qsizetype at = r.text.indexOf(QString::fromLatin1(heading), last + 1);
        EXPECT_GT(at, last) << heading;
        last = at;
    }
    // Some of these hold "·" or "–", which take several bytes in UTF-8, so they are decoded with
    // fromUtf8 and not with fromLatin1 like the headings.
    for (const char *present : {"#P2Y9 · TH 15 · Alpha Wolves · LV 18 · Co-leader", "What to do:",
                                "Attack early in the war.", "1/2", "5v5 · Normal", "15v15 · Normal", "for Alpha Wolves",
                                "Stars per attack", "Attacks made", "Legend League", "1,204", "OVR",
                                "1–99 rating in the period", "Destruction on attack"})
        EXPECT_TRUE(r.text.contains(QString::fromUtf8(present))) << present;
    for (const char *absent : {"Who attacks with what", "Live Rival", "Compared with", "Tactical"})
        EXPECT_FALSE(r.text.contains(QString::fromUtf8(absent))) << absent;
    // Only the item with an action shows the line; a blank action shows none.
    EXPECT_EQ(r.text.count(QStringLiteral("What to do:")), 1);
    EXPECT_TRUE(r.last.contains(QStringLiteral("This player on Velloran:")));
    expectFourFacesAndFullFooters(r);
}

TEST(PlayerReportTest, MissingPartsDropTheirSections)
{
    testsupport::PlayerShape shape;
    shape.scouting = false;
    shape.wars = 30;
    report::PlayerReportData data = testsupport::playerFixture(shape);
    data.feedback.clear();
    data.townHall = 0;
    // The comparison period is set but its metrics are left blank: the report has to judge by the
    // data and print neither "Compared with" nor "before:".
    data.summary.compareMetrics = PlayerStatMetrics{};
    data.comparePeriod = data.period.previousPeriod();
    const Rendered r = renderRecord(data);
    // Stars per attack and OVR go with the scouting data; the attacks made do not depend on it and
    // stay.
    EXPECT_FALSE(r.text.contains(QStringLiteral("Stars per attack")));
    EXPECT_TRUE(r.text.contains(QStringLiteral("Attacks made")));
    EXPECT_FALSE(r.text.contains(QStringLiteral("OVR")));
    EXPECT_FALSE(r.text.contains(QStringLiteral("Performance feedback")));
    EXPECT_FALSE(r.text.contains(QStringLiteral("Compared with")));
    EXPECT_FALSE(r.text.contains(QStringLiteral("before:")));
    EXPECT_FALSE(r.text.contains(QStringLiteral("TH 0")));
    EXPECT_TRUE(r.text.contains(QStringLiteral("the 30 most recent")));

    // One below the 30 wars used above: at 30 the list says that it shows the most recent, at 29
    // it does not.
    shape.wars = 29;
    shape.scouting = true;
    report::PlayerReportData few = testsupport::playerFixture(shape);
    // Four wars is one short of the five the report asks for, and the series is cut to a single
    // point, which cannot show a trend. Both must give their notice.
    few.scouting->wars = 4;
    few.performance->series = few.performance->series.mid(0, 1);
    const Rendered f = renderRecord(few);
    EXPECT_FALSE(f.text.contains(QStringLiteral("most recent")));
    EXPECT_TRUE(f.text.contains(QStringLiteral("From 5 wars in the period")));
    EXPECT_TRUE(f.text.contains(QStringLiteral("Too few wars in the period to show the trend.")));

    // The edits to few were made on a copy; this fixture starts again from shape, with the
    // comparison switched on.
    shape.compare = true;
    const Rendered compared = renderRecord(testsupport::playerFixture(shape));
    EXPECT_TRUE(compared.text.contains(QStringLiteral("Compared with")));
    EXPECT_TRUE(compared.text.contains(QStringLiteral("Comparison with the previous period")));
}

TEST(CompareReportTest, TheComparisonNamesBothClansAndCountsTheirMeetings)
{
    // The last argument is the number of meetings: 4 here, matching the score expected below (2
    // wins, 1 loss, 1 draw), and 0 in the last rendering.
    const report::ClanCompareReportData data = testsupport::compareFixture(12, 10, 4);
    const Rendered r = renderRecord(data, QStringLiteral("en"), QStringLiteral("compare-fixture.pdf"));
    EXPECT_EQ(r.title, QStringLiteral("Alpha Wolves x Beta Ravens · Clan comparison"));
    qsizetype last = -1;
    for (const char *heading : {"Head to head", "Trend", "Breakdown", "Defense", "Head-to-head wars in the period",
                                "Top players of each roster", "Best defenders"}) {
        const qsizetype at = r.text.indexOf(QString::fromLatin1(heading), last + 1);
        EXPECT_GT(at, last) << heading;
        last = at;
    }
    EXPECT_TRUE(r.text.contains(QRegularExpression(QStringLiteral("Alpha Wolves takes \\d of 9 metrics; Beta Ravens, \\d"))));
    EXPECT_TRUE(r.text.contains(QStringLiteral("Alpha Wolves 2-1 Beta Ravens (1 draw)")));
    EXPECT_TRUE(r.text.contains(QStringLiteral("Score, held bases and result from Alpha Wolves's side.")));
    for (const char *label : {"1ª", "3ª", "5ª", "7ª", "9ª", "11ª", "12ª"})
        EXPECT_TRUE(r.text.contains(QString::fromUtf8(label))) << label;
    EXPECT_FALSE(r.last.contains(QStringLiteral("on Velloran:")));
    EXPECT_FALSE(r.text.contains(QStringLiteral("Player report")));
    expectFourFacesAndFullFooters(r);

    // The separator of the score follows the language: " x " in Portuguese, "-" in English and
    // Spanish.
    const Rendered pt = renderRecord(data, QStringLiteral("pt"));
    EXPECT_TRUE(pt.text.contains(QStringLiteral("Alpha Wolves 2 x 1 Beta Ravens (1 empate)")));
    EXPECT_TRUE(pt.text.contains(QStringLiteral("Frente a frente")));
    expectFourFacesAndFullFooters(pt);
    const Rendered es = renderRecord(data, QStringLiteral("es"));
    EXPECT_TRUE(es.text.contains(QStringLiteral("Alpha Wolves 2-1 Beta Ravens (1 empate)")));

    const Rendered apart = renderRecord(testsupport::compareFixture(12, 10, 0));
    EXPECT_TRUE(apart.text.contains(QStringLiteral("The two clans didn't face each other in the period.")));
}

TEST(CompareReportTest, LeadsLabelsAndEmptySides)
{
    // Outer spaces, a leading #, letter case and zero against the letter O do not tell two tags
    // apart.
    EXPECT_EQ(CompareReport::norm(QStringLiteral(" #ab0c")), CompareReport::norm(QStringLiteral("ABOC")));
    // Joins only the labels that are drawn; warLabels leaves a blank for a war whose label is
    // skipped.
    auto labelled = [](int n) {
        QStringList out;
        for (const QString &l : CompareReport::warLabels(n))
            if (!l.isEmpty())
                out.append(l);
        return out.join(QLatin1Char(' '));
    };
    // The first and last wars are labelled whatever the step. 12 goes by twos and still adds 12
    // after 11; 14 goes by threes (1, 4, 7, 10) and drops 13, right beside 14; 6 labels every war.
    EXPECT_EQ(labelled(12), QStringLiteral("1ª 3ª 5ª 7ª 9ª 11ª 12ª"));
    EXPECT_EQ(labelled(14), QStringLiteral("1ª 4ª 7ª 10ª 14ª"));
    EXPECT_EQ(labelled(7), QStringLiteral("1ª 3ª 5ª 7ª"));
    EXPECT_EQ(labelled(6), QStringLiteral("1ª 2ª 3ª 4ª 5ª 6ª"));
    // The same text is a tie; otherwise the better normalised value leads.
    EXPECT_EQ(CompareReport::lead(HubMetric::hitRate, 0.601, 60.2), 0);
    // A hit rate may come as a fraction or a percentage: 0.7 counts as 70 and beats 60. In the tie
    // above, 0.601 becomes 60.1, which rounds to the same text as 60.2.
    EXPECT_EQ(CompareReport::lead(HubMetric::hitRate, 0.7, 60), 1);
    // Fewer missed attacks is better, so 3 against 1 gives the lead to the second side.
    EXPECT_EQ(CompareReport::lead(HubMetric::missed, 3, 1), -1);

    // A side without defenses ties every compared row; both without: no defense section.
    report::ClanCompareReportData data = testsupport::compareFixture(12, 10, 0);
    data.sideB.summary.metrics.defenses = 0;
    data.sideB.summary.metrics.defenseHolds = 0;
    // Two wars is below the minimum of 5, so side B has nobody to list among its players.
    for (ClanMemberScouting &s : data.sideB.summary.scouting)
        s.wars = 2;
    const Rendered r = renderRecord(data);
    const qsizetype from = r.text.indexOf(QStringLiteral("How each clan's bases held off the opponent"));
    ASSERT_GE(from, 0);
    // Cuts out the defense table, from its subtitle to its legend, so that ties in other sections
    // are not counted.
    const QString defense = r.text.mid(from, r.text.indexOf(QStringLiteral("Held: defenses"), from) - from);
    // The row with side B's 0 names no leader, only a dash; the ties are counted on the other
    // rows.
    EXPECT_TRUE(defense.contains(QRegularExpression(QStringLiteral("Defenses\\s+\\d+\\s+0\\s+—"))));
    EXPECT_EQ(defense.count(QStringLiteral("Tie")), 3);
    EXPECT_TRUE(r.text.contains(QStringLiteral("No players with 5 wars in the period.")));

    // Side B is still emptied from above, so now neither side has defenses.
    data.sideA.summary.metrics.defenses = 0;
    EXPECT_FALSE(renderRecord(data).text.contains(QStringLiteral("How each clan's bases held off the opponent")));
}

} // namespace player_compare_report_test
