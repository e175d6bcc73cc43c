/*
 * Renders clan reports from fixture data to PDF bytes and checks the text, fonts and page count
 * read back from them. Where printed text would not show a rule, the tests build the report object
 * and look at its blocks, tile rectangles, pages and table slices before anything is drawn. Small
 * bodies supplied by a test go through the same two routes by way of a report subclass. The
 * language set through L10n is shared by the whole process, so tests that set it put it back to
 * "pt" at their end.
 */
#include "pdf_tools.h"
#include "support/report_fixtures.h"
#include "support/report_probe.h"

#include "core/l10n.h"
#include "data/hub/hub_data.h"
#include "data/models/player_summary.h"
#include "ui/report/clan_report.h"
#include "ui/report/player_report.h"
#include "ui/report/report_entries.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>

using namespace report;

namespace clan_report_test {

namespace {

QByteArray renderClan(const ClanReportData &data, const QString &language = QStringLiteral("en"))
{
    return render(testsupport::probeJob(data, language), makeReport);
}

// Every page's text, in order.
QString allText(const pdftools::Pdf &pdf)
{
    QString out;
    // Pages count from 1. Their texts are joined with nothing added between them, so a search over
    // the result can run from one page into the next.
    for (int i = 1; i <= pdf.pages(); ++i)
        out += pdf.page(i);
    return out;
}

// A report whose body the test gives, over the defense blocks.
class DefenseBody final : public ClanWarSections {
public:
    // Both arguments are taken by value and moved in. The body function is kept for as long as the
    // report lives, so whatever it captures by reference must outlive the report.
    DefenseBody(Job job, std::function<BlockList(const ClanWarSections &)> body)
        : ClanWarSections(std::move(job)), m_body(std::move(body))
    {
    }
    // Hands the report itself to the body function as a const reference, so a test can call the
    // block builders on it and return just the blocks it wants laid out.
    BlockList content() override { return m_body(*this); }

private:
    std::function<BlockList(const ClanWarSections &)> m_body;
};

// Prints only the blocks that the given function returns and gives back their text. The function
// runs before this returns, so callers may capture their locals by reference.
QString renderBody(std::function<BlockList(const ClanWarSections &)> body)
{
    // The declared return type makes the lambda yield a pointer to the base class; without it the
    // lambda would return a unique_ptr to DefenseBody. The function is captured by copy, so
    // calling the lambda does not use it up.
    const pdftools::Pdf pdf(render(testsupport::probeJob(), [body](Job job) -> std::unique_ptr<ReportBase> {
        return std::make_unique<DefenseBody>(std::move(job), body);
    }));
    return allText(pdf);
}

// The headings in the order they are printed, in English, so they fit only a report rendered in
// "en". The order test below walks this list from start to end.
const QStringList kSections{QStringLiteral("Period summary"),  QStringLiteral("Trend"),
                            QStringLiteral("Breakdown"),       QStringLiteral("Defense"),
                            QStringLiteral("Roster"),          QStringLiteral("Defense by player"),
                            QStringLiteral("Wars in the period")};

} // namespace

TEST(ClanReportTest, SectionsComeInOrderAndComparisonsOnlyWithComparedData)
{
    const QByteArray bytes = renderClan(testsupport::clanFixture());
    // VELLORAN_REPORT_OUT=<folder> keeps the fixture's report, to look at its pages.
    if (const QString out = qEnvironmentVariable("VELLORAN_REPORT_OUT"); !out.isEmpty()) {
        // The folder has to exist already, as QFile does not create it. If the file can't be
        // opened the copy is skipped and the test goes on.
        QFile file(out + QStringLiteral("/clan-fixture.pdf"));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    const pdftools::Pdf plain(bytes);
    const QString text = allText(plain);
    qsizetype last = -1;
    for (const QString &heading : kSections) {
        // A heading must open its line, so the same word inside a sentence or a table row does not
        // count. Each search starts after the previous heading. "Defense" is also the beginning of
        // "Defense by player", and the order of the list makes the shorter one match first.
        const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("(?m)^\\s*%1\\b").arg(heading)), last + 1);
        EXPECT_GT(at, last) << heading.toStdString();
        // A missing heading gives -1. Keeping the larger value leaves the position at the last
        // heading found, so one missing section fails once and the later ones are still checked in
        // their order.
        last = std::max(last, at);
    }
    for (const char *absent : {"Compared with", "Change vs the previous period", "Comparison with the previous period",
                               "same as before"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    EXPECT_TRUE(text.contains(QStringLiteral("Generated on 03/03/2026 at 09:05")));
    EXPECT_TRUE(text.contains(QStringLiteral("#2PQ8 · Champion League III · LV 18")));
    EXPECT_TRUE(text.contains(QStringLiteral("Period: 01/03/2026 – 28/03/2026")));
    // pdftotext drops the narrow spaces of the small line.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("W\\s*6\\s*·\\s*L\\s*4\\s*·\\s*D\\s*2"))));

    testsupport::ClanShape shape;
    shape.compare = true;
    const QString compared = allText(pdftools::Pdf(renderClan(testsupport::clanFixture(shape))));
    for (const char *present : {"Compared with: 01/02/2026 – 28/02/2026", "Change vs the previous period",
                                "Comparison with the previous period", "Previous period"})
        EXPECT_TRUE(compared.contains(QString::fromUtf8(present))) << present;

    // Compare metrics without a war or an attack count as none.
    ClanReportData empty = testsupport::clanFixture(shape);
    // The shape still asks for a comparison, but default metrics hold no wars, so the report must
    // fall back to its form without comparisons.
    empty.summary.compareMetrics = ClanStatMetrics{};
    const QString none = allText(pdftools::Pdf(renderClan(empty)));
    EXPECT_FALSE(none.contains(QStringLiteral("Compared with")));
    EXPECT_FALSE(none.contains(QStringLiteral("Comparison with the previous period")));
}

TEST(ClanReportTest, WarsRosterAndDefendersShowTheirCells)
{
    testsupport::ClanShape shape;
    // One war more than the table lists, so that both the cut and the line telling of it can be
    // seen.
    shape.wars = 31;
    ClanReportData data = testsupport::clanFixture(shape);
    // The newest ended war is still being decided; the next one had 14 of 15 bases attacked, 3 tripled.
    data.summary.recentWars[1].result = QStringLiteral("WAITING");
    RecentClanWar &attacked = data.summary.recentWars[2];
    // Member 0 is never attacked, so its base must not count even though it has a star value. That
    // leaves 14 bases, of which members 1 to 3 gave up three stars: 14 - 3 = 11 held, printed as
    // "11/14" below.
    for (int m = 0; m < attacked.members.size(); ++m) {
        attacked.members[m].opponentAttacks = m == 0 ? 0 : 1;
        attacked.members[m].defenseStars = m >= 1 && m <= 3 ? 3 : 1;
    }
    // Eight attacks with two missed are expected as "8 (−2)", written with the Unicode minus sign
    // and not a hyphen.
    data.summary.scouting[0].attacks = 8;
    data.summary.scouting[0].missedAttacks = 2;
    const pdftools::Pdf pdf(render(testsupport::probeJob(data), makeReport));
    const QString text = allText(pdf);

    EXPECT_TRUE(text.contains(QStringLiteral("the 30 most recent")));
    EXPECT_TRUE(text.contains(QStringLiteral("8 (\u22122)")));
    EXPECT_TRUE(text.contains(QStringLiteral("11/14")));
    EXPECT_TRUE(text.contains(QStringLiteral("15v15 · Normal")));
    EXPECT_TRUE(text.contains(QStringLiteral("12 players in the period")));
    // 30 of the 31 ended wars: Rival 0 … Rival 29, not Rival 30, nor the war under way.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\bRival 29\\b"))));
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\bRival 30\\b"))));
    EXPECT_FALSE(text.contains(QStringLiteral("Rival 99")));
    // The row of the undecided war has to end in a dash where the others show a result. The space
    // after the 0 and the end-of-line anchor tie the dash to this one row.
    const QRegularExpression undecided(QStringLiteral("Rival 0\\s.*—\\s*$"), QRegularExpression::MultilineOption);
    EXPECT_TRUE(text.contains(undecided));

    // Members with 5 wars or more first, by OVR; then the others by attacks.
    QList<ClanMemberScouting> members = data.summary.scouting;
    // The expected order is worked out again here from the data, apart from the report's own
    // sorting. The sorts are stable, so members with equal keys stay in the order the fixture
    // gives them.
    QList<ClanMemberScouting> rated, rest;
    for (const ClanMemberScouting &s : members)
        (s.wars >= 5 ? rated : rest).append(s);
    std::stable_sort(rated.begin(), rated.end(), [](auto &a, auto &b) { return a.ovrScore() > b.ovrScore(); });
    std::stable_sort(rest.begin(), rest.end(), [](auto &a, auto &b) { return a.attacks > b.attacks; });
    const qsizetype rosterAt = text.indexOf(QStringLiteral("players in the period"));
    const qsizetype defendersAt = text.indexOf(QStringLiteral("Defense by player"));
    qsizetype last = rosterAt;
    for (const ClanMemberScouting &s : rated + rest) {
        // The word boundaries keep "Member 1" from matching inside "Member 10". The search starts
        // at the roster, so a name printed in an earlier section is not taken for a roster row.
        const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("\\b%1\\b").arg(s.name)), rosterAt);
        EXPECT_GT(at, last) << s.name.toStdString();
        // The same names can come again under the defenders heading, so a hit past that point
        // would mean the roster itself lacks the member.
        EXPECT_LT(at, defendersAt) << s.name.toStdString();
        last = at;
    }
    // A member under 5 wars shows no OVR.
    // The name stands above the row's numbers: TH 14, then the OVR.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Member 3 *\\n[^\\n]*\\b14 +— ")))) << "OVR dash";

    // Twelve wars are under the limit of 30, so the table is there but the line about the most
    // recent ones is not.
    shape.wars = 12;
    const QString twelve = allText(pdftools::Pdf(renderClan(testsupport::clanFixture(shape))));
    EXPECT_TRUE(twelve.contains(QStringLiteral("Wars in the period")));
    EXPECT_FALSE(twelve.contains(QStringLiteral("most recent")));
}

TEST(ClanReportTest, DefendersAreOrderedByHoldRateThenStarsThenDefenses)
{
    ClanReportData data = testsupport::clanFixture();
    // Each member starts from the same fixture member, so they differ only in name, tag and the
    // three values that decide the order.
    auto member = [](const QString &name, qint64 defenses, qint64 holds, double stars) {
        ClanMemberScouting s = testsupport::fixtureMember(1);
        s.name = name;
        s.tag = QStringLiteral("#") + name.toUpper();
        s.defenses = defenses;
        s.defenseHolds = holds;
        s.avgDefenseStars = stars;
        return s;
    };
    // The three Full players hold every defense, 100%, and come before Half with 2 of 4, 50%,
    // although Half concedes fewer stars than two of them. Among the three, 0.8 stars beats 1.2,
    // and the tie at 1.2 goes to five defenses over two. Never has no defense and is left out,
    // hence "4 players".
    data.summary.scouting = {member(QStringLiteral("Half"), 4, 2, 1.0), member(QStringLiteral("FullFew"), 2, 2, 1.2),
                             member(QStringLiteral("FullMany"), 5, 5, 1.2), member(QStringLiteral("FullBest"), 3, 3, 0.8),
                             member(QStringLiteral("Never"), 0, 0, 0)};
    const QString text = allText(pdftools::Pdf(renderClan(data)));
    const qsizetype from = text.indexOf(QStringLiteral("Defense by player"));
    ASSERT_GE(from, 0);
    EXPECT_TRUE(text.contains(QStringLiteral("4 players attacked in the period")));
    qsizetype last = from;
    for (const char *name : {"FullBest", "FullMany", "FullFew", "Half"}) {
        const qsizetype at = text.indexOf(QString::fromLatin1(name), from);
        EXPECT_GT(at, last) << name;
        last = at;
    }
    // Searching from the section on matters here: a mention of this player in the roster higher up
    // must not fail the check.
    EXPECT_EQ(text.indexOf(QStringLiteral("Never"), from), -1);
}

TEST(ClanReportTest, ThePageModelKeepsTilesInRowsAndHeadingsWithTheirBodies)
{
    testsupport::ClanShape shape;
    shape.compare = true;
    shape.wars = 30;
    shape.members = 50;
    ClanReport report(testsupport::probeJob(testsupport::clanFixture(shape)));
    const BlockPtr tiles = report.kpis(HubMetric::clanSet(), hub_data::clanMetrics(report.data().summary.metrics),
                                       std::nullopt, {}, {});
    // This is a borrowed pointer into the block that tiles owns, so tiles has to stay alive while
    // the grid is used.
    const auto *grid = dynamic_cast<const Flow *>(tiles.get());
    ASSERT_NE(grid, nullptr);
    const QList<QRectF> rects = grid->arrange(ReportBase::width());
    ASSERT_EQ(rects.size(), 9);
    // Nine tiles stand three to a row. The index i - i % 3 is the first tile of the row: for i = 5
    // it is 3, so tiles 3, 4 and 5 must share one top edge.
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(rects[i].top(), rects[i - i % 3].top(), 0.01) << i;
        EXPECT_NEAR(rects[i].width(), ReportBase::kpiTileSize().width(), 0.01);
        EXPECT_NEAR(rects[i].height(), 98, 0.01);
    }
    EXPECT_LT(rects[2].top(), rects[3].top());
    EXPECT_LT(rects[5].top(), rects[6].top());
    // The third tile ends exactly at the right edge, so three tiles and the gaps between them fill
    // the whole width.
    EXPECT_NEAR(rects[2].right(), ReportBase::width(), 0.01);

    // Fifty members and thirty wars make the tables long enough to break over pages, which is what
    // puts the heading and clipping rules to the test.
    const QList<Page> pages = report.bodyPages();
    ASSERT_GE(pages.size(), 3);
    for (int p = 0; p < pages.size(); ++p) {
        // This has to stop the test, since taking the last item of an empty list just below would
        // be invalid.
        ASSERT_FALSE(pages[p].items.isEmpty()) << p;
        // A heading at the foot of a page would be parted from the body that belongs to it.
        EXPECT_NE(pages[p].items.last().block->name, QStringLiteral("heading")) << "page " << p;
        for (const Placement &item : pages[p].items)
            EXPECT_FALSE(item.clipped) << item.block->name.toStdString();
    }
    // The summary stands whole on the first page, after the cover.
    EXPECT_EQ(pages[0].items[0].block->name, QStringLiteral("cover"));
    bool summaryFirst = false;
    for (const Placement &item : pages[0].items)
        summaryFirst |= item.block->name == QStringLiteral("summary");
    EXPECT_TRUE(summaryFirst);
}

namespace {

// The tile grids of a body: the flows named `name`, inside kept blocks at any depth.
void collectFlows(const BlockPtr &block, const QString &name, QList<const Flow *> &out)
{
    if (!block)
        return;
    // Both the type and the name must match. A block with the right name that is no flow is not
    // collected, but its parts are still searched, as are the parts of a flow that matched.
    if (const auto *flow = dynamic_cast<const Flow *>(block.get()); flow && block->name == name)
        out.append(flow);
    for (const BlockPtr &part : block->parts())
        collectFlows(part, name, out);
}

// Gathers matches from all top-level blocks in body order. The pointers are borrowed, so the body
// must outlive the list.
QList<const Flow *> flowsOf(const BlockList &body, const QString &name)
{
    QList<const Flow *> out;
    for (const BlockPtr &block : body)
        collectFlows(block, name, out);
    return out;
}

} // namespace

TEST(ClanReportTest, EveryTileHoldsItsLinesInEveryLanguage)
{
    // With compare data every tile has all its lines: the value, the extra line and the change.
    testsupport::ClanShape clanShape;
    clanShape.compare = true;
    testsupport::PlayerShape playerShape;
    playerShape.compare = true;
    for (const char *lang : {"pt", "en", "es"}) {
        // The blocks are built straight from content() here, without going through render, so the
        // language is set before the reports are made.
        L10n::setLang(QString::fromLatin1(lang));
        ClanReport clan(testsupport::probeJob(testsupport::clanFixture(clanShape), QString::fromLatin1(lang)));
        PlayerReport player(testsupport::probeJob(testsupport::playerFixture(playerShape), QString::fromLatin1(lang)));
        // Both bodies are kept in variables because the flow pointers gathered below point into
        // them.
        const BlockList clanBody = clan.content();
        const BlockList playerBody = player.content();
        for (const char *name : {"kpis", "defense tiles"}) {
            const QList<const Flow *> flows =
                flowsOf(clanBody, QString::fromLatin1(name)) + flowsOf(playerBody, QString::fromLatin1(name));
            // Both reports together must give two flows for each name. Without this check the
            // loops below would pass with nothing to test if a block were renamed.
            ASSERT_EQ(flows.size(), 2) << name << " " << lang;
            // The height a tile's content needs at its given width may not exceed the height
            // reserved for it. Longer words in one language can wrap onto another line, hence the
            // run over all three.
            for (const Flow *flow : flows)
                for (const FlowItem &item : flow->items())
                    EXPECT_LE(item.block->height(item.width), item.height + 0.01) << name << " " << lang;
        }
    }
    // Leaves "pt" as the language for whatever runs next in this process.
    L10n::setLang(QStringLiteral("pt"));
}

TEST(ClanReportTest, ItPrintsOnlyTheFourFacesInEveryLanguageAndCountsItsPages)
{
    testsupport::ClanShape shape;
    shape.compare = true;
    shape.wars = 30;
    shape.members = 40;
    ClanReportData data = testsupport::clanFixture(shape);
    // The emoji and the Chinese name can tempt the text engine into a fallback font, which would
    // show up as a fifth face in the list. The Portuguese check further down expects "Lobos do
    // Sul", so the emoji goes and only one space is left in its place.
    data.name = QStringLiteral("Lobos 🐺 do Sul");
    data.summary.scouting[0].name = QStringLiteral("狼王");
    for (const char *lang : {"pt", "en", "es"}) {
        const pdftools::Pdf pdf(renderClan(data, QString::fromLatin1(lang)));
        QStringList names;
        for (const auto &[name, embedded] : pdf.fonts()) {
            EXPECT_TRUE(embedded) << name.toStdString();
            names.append(name);
        }
        // Duplicates are dropped and the names sorted, so neither repeated entries nor their order
        // in the PDF matters to the comparison.
        names.removeDuplicates();
        names.sort();
        EXPECT_EQ(names, (QStringList{QStringLiteral("LilitaOne"), QStringLiteral("Nunito-Black"),
                                      QStringLiteral("Nunito-Bold"), QStringLiteral("Nunito-Regular")}))
            << lang;
        const int pages = pdf.pages();
        const QRegularExpression footer(QStringLiteral("(?:Page|Página) (\\d+) (?:of|de) (\\d+)"));
        // Pages 1 to pages - 1 must carry their own number and the true total; the last page lies
        // outside this loop.
        for (int i = 1; i < pages; ++i) {
            const QRegularExpressionMatch m = footer.match(pdf.page(i));
            ASSERT_TRUE(m.hasMatch()) << lang << " page " << i;
            EXPECT_EQ(m.captured(1).toInt(), i);
            EXPECT_EQ(m.captured(2).toInt(), pages);
        }
    }
    const QString pt = allText(pdftools::Pdf(renderClan(data, QStringLiteral("pt"))));
    for (const char *t : {"Resumo do período", "Evolução", "Distribuição", "Defesa", "Elenco", "Defesa por jogador",
                          "Guerras do período", "Lobos do Sul"})
        EXPECT_TRUE(pt.contains(QString::fromUtf8(t))) << t;
    // In Portuguese the letters stand for wins, losses and draws in that order, and 15 + 10 + 5
    // makes up the 30 wars of the shape.
    EXPECT_TRUE(pt.contains(QRegularExpression(QStringLiteral("V\\s*15\\s*·\\s*D\\s*10\\s*·\\s*E\\s*5"))));
}

TEST(ClanReportTest, WithoutWarsOrPerformanceOnlyTheBareSectionsRemain)
{
    testsupport::ClanShape shape;
    shape.wars = 0;
    shape.warUnderWay = false;
    shape.performance = false;
    ClanReportData data = testsupport::clanFixture(shape);
    // Set apart from the shape, so that the defense section too falls back to its single line of
    // text.
    data.summary.metrics.defenses = 0;
    const QString text = allText(pdftools::Pdf(renderClan(data)));
    EXPECT_TRUE(text.contains(QStringLiteral("Too few wars in the period to show the trend.")));
    EXPECT_TRUE(text.contains(QStringLiteral("No defenses in the period.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Roster")));
    EXPECT_FALSE(text.contains(QStringLiteral("Breakdown")));
    EXPECT_FALSE(text.contains(QStringLiteral("Wars in the period")));
}

TEST(ClanReportTest, SmallFormatsFollowTheirRules)
{
    L10n::setLang(QStringLiteral("en"));
    // The share comes as a fraction and the count is worked out from the total: 0.25 of 12 is 3.
    EXPECT_EQ(ReportBase::share(12, 0.25), QStringLiteral("25% (3)"));
    EXPECT_EQ(ReportBase::date(QDate(2026, 3, 3)), QStringLiteral("03/03/2026"));
    EXPECT_EQ(ReportBase::two(7), QStringLiteral("07"));
    EXPECT_EQ(ReportBase::two(12), QStringLiteral("12"));

    auto dates = [](int n) {
        QList<QDateTime> out;
        for (int i = 0; i < n; ++i)
            out.append(QDateTime(QDate(2026, 3, 1).addDays(i), QTime(12, 0)));
        return out;
    };
    // Entries without a label are empty strings, so this returns the positions that do carry one.
    auto labelled = [](const QStringList &labels) {
        QList<int> out;
        for (int i = 0; i < labels.size(); ++i)
            if (!labels[i].isEmpty())
                out.append(i);
        return out;
    };
    // Ten dates are labelled at every second place, and the last one, 9, is added though it falls
    // off that step. Thirteen at the same step would need seven labels, so they go to every third,
    // which needs five and lands on the last by itself.
    EXPECT_EQ(labelled(ReportBase::dateLabels(dates(10))), (QList<int>{0, 2, 4, 6, 8, 9}));
    EXPECT_EQ(labelled(ReportBase::dateLabels(dates(13))), (QList<int>{0, 3, 6, 9, 12}));
    EXPECT_EQ(labelled(ReportBase::dateLabels(dates(1))), (QList<int>{0}));
    EXPECT_EQ(labelled(ReportBase::dateLabels(dates(2))), (QList<int>{0, 1}));
    EXPECT_EQ(ReportBase::dateLabels(dates(2)).constFirst(), QStringLiteral("01/03"));

    EXPECT_EQ(ClanWarSections::warFormat(15, QStringLiteral("NORMAL")), QStringLiteral("15v15 · Normal"));
    // Spaces around the value and lower case are accepted. A value that is no final result, such
    // as WAITING, gives a dash.
    EXPECT_EQ(ClanWarSections::result(QStringLiteral(" lose ")).first, QStringLiteral("Loss"));
    EXPECT_EQ(ClanWarSections::result(QStringLiteral("TIE")).first, QStringLiteral("Draw"));
    EXPECT_EQ(ClanWarSections::result(QStringLiteral("WAITING")).first, QStringLiteral("—"));
    // The label carries only the size of the change and no sign. A negative zero must not come out
    // as "-0".
    EXPECT_EQ(DefenseSections::ppLabel(-3), QStringLiteral("3 pp"));
    EXPECT_EQ(DefenseSections::ppLabel(-0.0), QStringLiteral("0 pp"));
    EXPECT_EQ(hex(palette::accent), QStringLiteral("#8f5d00"));
    L10n::setLang(QStringLiteral("pt"));
}

TEST(ClanReportTest, ChangeLinesColourByDirectionAndIgnoreTinyOrOddDifferences)
{
    ClanReport report(testsupport::probeJob(testsupport::clanFixture()));
    // The expected name joins a verdict with a direction: -0.3 where lower is better gives "better
    // down". Differences too small to matter, such as 0.004, and those that are no finite number
    // count as "same".
    struct Case {
        bool higherIsBetter;
        double difference;
        const char *name;
    } cases[] = {
        {true, 0.004, "same"},       {true, 0.0, "same"},        {true, std::nan(""), "same"},
        {true, INFINITY, "same"},    {false, -0.3, "better down"}, {true, 5, "better up"},
        {false, 5, "worse up"},      {true, -2, "worse down"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(report.change(QStringLiteral("x"), c.higherIsBetter, c.difference)->name, QString::fromLatin1(c.name))
            << c.difference;
}

TEST(ClanReportTest, DefenseTilesCompareRoundedValues)
{
    // The totals are given as destruction, stars, defenses and holds. Destruction is 0.40 on one
    // side and 35 on the other, so a fraction and a percentage must come to the same scale before
    // they are compared.
    const QString text = renderBody([](const ClanWarSections &r) {
        // Holds 80% vs 75%, destruction 40% vs 35%, stars 1.234 vs 1.229.
        return BlockList{r.defenseTiles({0.40, 1.234, 20, 16}, DefenseTotals{35, 1.229, 20, 15}, QStringLiteral("sub"))};
    });
    // Once for holds, 16/20 = 80% against 15/20 = 75%, and once for destruction, 40% against 35%.
    EXPECT_EQ(text.count(QStringLiteral("5 pp")), 2);
    // The stars differ by 0.005, but both values round to 1.23, so no change may be shown.
    EXPECT_TRUE(text.contains(QStringLiteral("same as before")));
    EXPECT_TRUE(text.contains(QStringLiteral("before: 20")));
    EXPECT_TRUE(text.contains(QStringLiteral("16 of 20")));
    EXPECT_TRUE(text.contains(QStringLiteral("80%")));

    const QString without = renderBody([](const ClanWarSections &r) {
        // The earlier period has destruction and stars but no defenses, which makes it no basis
        // for a comparison: every change line must be gone.
        return BlockList{r.defenseTiles({0.40, 1.2, 20, 16}, DefenseTotals{35, 1.1, 0, 0}, QStringLiteral("sub"))};
    });
    EXPECT_FALSE(without.contains(QStringLiteral("before:")));
    EXPECT_FALSE(without.contains(QStringLiteral(" pp")));
    EXPECT_FALSE(without.contains(QStringLiteral("same as before")));
}

TEST(ClanReportTest, TheDefenseSectionShowsTheDonutAndTheChartByWhatItHas)
{
    const DefenseTexts texts{QStringLiteral("Made"), QStringLiteral("Taken"), QStringLiteral("tiles"),
                             QStringLiteral("section")};
    const DefenseTotals some{0.5, 1.5, 4, 2};
    const QDateTime day(QDate(2026, 3, 1), QTime(12, 0));
    // The first row has both destruction values and the stars of two defenses, the second has one
    // value and no stars, and the idle one has nothing but its date.
    WarDefenseRow attacked{50, 60, day, {1, 3}};
    WarDefenseRow second{70, std::nullopt, day.addDays(1), {}};
    WarDefenseRow idle{std::nullopt, std::nullopt, day.addDays(2), {}};
    // The donut needs a row with stars. The chart appears with two rows that have a destruction
    // value and stays away with one, since a single point shows no course.
    struct Case {
        std::optional<DefenseTotals> previous;
        DefenseTotals current;
        QList<WarDefenseRow> rows;
        bool donut;
        bool chart;
    } cases[] = {
        {std::nullopt, some, {attacked}, true, false},
        {std::nullopt, some, {second, second, idle}, false, true},
        {std::nullopt, some, {attacked, second}, true, true},
        {std::nullopt, some, {idle}, false, false},
    };
    for (const Case &c : cases) {
        const QString text = renderBody(
            [&](const ClanWarSections &r) { return r.defenseSection(texts, c.current, c.previous, c.rows); });
        EXPECT_EQ(text.contains(QStringLiteral("Stars conceded per defense")), c.donut);
        EXPECT_EQ(text.contains(QStringLiteral("Destruction, war by war")), c.chart);
        EXPECT_TRUE(text.contains(QStringLiteral("Held: defenses where the base")));
    }
    // The current totals decide: without defenses only the heading and one sentence remain, even
    // though rows and earlier totals are there.
    const QString none = renderBody([&](const ClanWarSections &r) {
        return r.defenseSection(texts, DefenseTotals{}, some, {attacked, second});
    });
    EXPECT_TRUE(none.contains(QStringLiteral("No defenses in the period.")));
    EXPECT_TRUE(none.contains(QStringLiteral("section")));
    EXPECT_FALSE(none.contains(QStringLiteral("Held")));
    EXPECT_FALSE(none.contains(QStringLiteral("before:")));

    const QString empty = renderBody([](const ClanWarSections &r) {
        return BlockList{r.defenseDonut(QStringLiteral("Donut"), {})};
    });
    // With no defenses the legend still lists its four star counts, each with a bare 0 and no
    // percentage.
    EXPECT_EQ(empty.count(QRegularExpression(QStringLiteral("(?m)^ *\\d +0 *$"))), 4) << empty.toStdString();
    // Two of the four defenses conceded no star, which gives "50% (2)". The star distribution
    // holds fractions of 12 attacks, so 0.25 gives "25% (3)". The counts in brackets tell the two
    // donuts apart, and the results are checked as plain counts.
    const QString counted = renderBody([](const ClanWarSections &r) {
        return BlockList{r.defenseDonut(QStringLiteral("Donut"), {0, 0, 1, 3}),
                         r.starsDonut(QStringLiteral("Stars"), StarDistribution{0.25, 0.5, 0.25, 0, 12}),
                         r.resultsDonut(QStringLiteral("Results"), 0, 0, 2)};
    });
    EXPECT_TRUE(counted.contains(QStringLiteral("50% (2)")));
    EXPECT_TRUE(counted.contains(QStringLiteral("25% (3)")));
    EXPECT_TRUE(counted.contains(QRegularExpression(QStringLiteral("Wins\\s+0"))));
    EXPECT_TRUE(counted.contains(QRegularExpression(QStringLiteral("Draws\\s+2"))));
}

TEST(ClanReportTest, WarDefenseRowsScaleToPercentAndSkipWarsUnderWay)
{
    PlayerSummary player;
    // The defense destruction is 0.5 in every war, so whether a conceded value appears depends on
    // opponentAttacks alone.
    auto war = [](int day, double destruction, qint64 attacks, qint64 opponentAttacks, qint64 stars,
                  const QString &state = QString()) {
        RecentPlayerWar w;
        w.date = QDateTime(QDate(2026, 3, day), QTime(12, 0));
        w.avgDestruction = destruction;
        w.attacks = attacks;
        w.opponentAttacks = opponentAttacks;
        w.defenseDestruction = 0.5;
        w.defenseStars = stars;
        w.state = state;
        return w;
    };
    // The wars come out of date order, with destruction both as a fraction and as a percentage.
    // The one on day 6 is still being fought, and its state has spaces around it and mixed case.
    player.recentWars = {war(5, 0.42, 1, 1, 5), war(4, 42, 2, 0, 0), war(3, 1.0, 1, 0, 0),
                         war(6, 80, 1, 1, 2, QStringLiteral(" inWar ")), war(2, 0, 0, 0, 0)};
    const QList<WarDefenseRow> rows = playerWarDefenses(player);
    // Five wars less the one under way, sorted from the oldest: days 2, 3, 4 and 5.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].date.date().day(), 2);
    // Without attacks there is no value at all, which is not the same as 0% destruction.
    EXPECT_FALSE(rows[0].caused);
    EXPECT_TRUE(rows[0].stars.isEmpty());
    // A destruction of 1.0 is read as a fraction and gives 100%, not 1%. In the same way 0.42 and
    // 42 both end as 42.
    EXPECT_DOUBLE_EQ(*rows[1].caused, 100);
    EXPECT_DOUBLE_EQ(*rows[2].caused, 42);
    EXPECT_FALSE(rows[2].conceded);
    EXPECT_DOUBLE_EQ(*rows[3].caused, 42);
    EXPECT_DOUBLE_EQ(*rows[3].conceded, 50);
    // The war was given five stars for a single defense; a defense can't concede more than three,
    // so the value is capped.
    EXPECT_EQ(rows[3].stars, QList<int>{3});

    ClanReportData data = testsupport::clanFixture();
    data.summary.recentWars[3].members.clear();
    data.summary.recentWars[4].result = QStringLiteral("PREPARATION");
    const QList<WarDefenseRow> clan = ClanWarSections::clanWarDefenses(data.summary);
    ASSERT_EQ(clan.size(), 10); // 12 ended wars, one without lines, one in preparation
    for (int i = 1; i < clan.size(); ++i)
        EXPECT_LE(clan[i - 1].date, clan[i].date);
}

TEST(ClanReportTest, ATableNoteGoesWithTheLastRows)
{
    auto body = [](const ClanWarSections &r, qreal roomLeft) {
        // The header is row 0 of the table, so the twelve members are rows 1 to 12 and a slice
        // that reaches the end has 13 as its end.
        QList<TableRow> rows{r.header({QStringLiteral("Member"), QStringLiteral("Wars")}, {0})};
        for (int i = 0; i < 12; ++i)
            rows.append({{r.cell(QStringLiteral("m%1").arg(i), Qt::AlignLeft), r.cell(QString::number(i))}, ReportBase::zebra(i)});
        const auto table = r.table({{0, 3}, {0, 1}}, rows);
        // This copy without the note is only measured, never placed. Its height tells how large
        // the spacer must be for the table to end roomLeft above the foot of the page, with the
        // gap between blocks taken off as well.
        const BlockPtr bare = r.titledTable(r.section(QStringLiteral("Roster")), table);
        const qreal h = bare->height(ReportBase::width());
        const qreal page = r.frame().bodyRect(0).height();
        // The rows fit above the foot of the page, the note does not.
        return BlockList{spacer(page - h - roomLeft - r.frame().gap),
                         named(r.titledTable(r.section(QStringLiteral("Roster")), table, r.note(QStringLiteral("the note"))),
                               QStringLiteral("table"))};
    };
    // With 1 left under the table the note can't fit; with 40 it can, and the table must then stay
    // in one piece.
    for (const qreal roomLeft : {1.0, 40.0}) {
        DefenseBody report(testsupport::probeJob(), [&](const ClanWarSections &r) { return body(r, roomLeft); });
        const QList<Page> pages = report.bodyPages();
        QList<Slice> slices;
        for (const Page &p : pages)
            for (const Placement &item : p.items)
                if (item.block->name == QStringLiteral("table"))
                    slices.append(*item.slice);
        if (roomLeft < 10) {
            // No room for the note: the last row moves on with it.
            ASSERT_EQ(slices.size(), 2);
            EXPECT_TRUE(slices[0].more);
            // The first slice stops before row 12 and the second holds that row alone, so the note
            // never stands on a page without a row of its table.
            EXPECT_EQ(slices[0].end, 12);
            EXPECT_EQ(slices[1].start, 12);
            EXPECT_EQ(slices[1].end, 13);
        } else {
            ASSERT_EQ(slices.size(), 1);
            EXPECT_EQ(slices[0].end, 13);
            EXPECT_FALSE(slices[0].more);
        }
    }
}

} // namespace clan_report_test
