/*
 * Tests the tactical section of reports at two levels: its static helpers are called directly on
 * records, and whole sections are rendered to PDF and searched as text. Records come from rec()
 * and elevenArmies(), go through TacticalBody, whose content is just that section, and return as
 * the single-spaced string of bodyText(). The last test uses the real report factory instead, to
 * check that the section appears on request and in the right place.
 */
#include "pdf_tools.h"
#include "support/report_fixtures.h"
#include "support/report_probe.h"

#include "ui/report/report_entries.h"
#include "ui/report/report_tactical.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace report;

namespace tactical_section_test {

namespace {

// The position sets the number of attacks in elevenArmies(), from 11 for the first to 1 for the
// last, so reordering the list changes the expected texts.
const QStringList kArmies{QStringLiteral("super-bowler"), QStringLiteral("lancer"),        QStringLiteral("super-archer"),
                          QStringLiteral("hybrid"),       QStringLiteral("hera"),          QStringLiteral("ruim-witch"),
                          QStringLiteral("root-rider"),   QStringLiteral("lalo"),          QStringLiteral("mass-dragons"),
                          QStringLiteral("electro-titan"), QStringLiteral("rocket-loons")};

// The defaults describe an ordinary attack: 90% destruction, 150 seconds, a known order and player
// #P1. Zero seconds or a zero order stand for a value that was not recorded.
TacticalAttackRecord rec(const QString &army, const QString &base, qint64 stars, double destruction = 90,
                         qint64 seconds = 150, qint64 order = 1, const QString &player = QStringLiteral("#P1"))
{
    TacticalAttackRecord r;
    // All records share one war key, so tests tell attacks apart by the other fields.
    r.warKey = QStringLiteral("w1");
    r.playerTag = player;
    r.playerName = QStringLiteral("Player ") + player.mid(1);
    // An empty string is shorthand for a record without a tag; the code under test looks for
    // kUnclassified.
    r.army = army.isEmpty() ? TacticalAttackRecord::kUnclassified : army;
    r.baseStyle = base.isEmpty() ? TacticalAttackRecord::kUnclassified : base;
    r.stars = stars;
    r.destruction = destruction;
    r.durationSeconds = seconds;
    r.attackOrder = order;
    r.date = QDateTime(QDate(2026, 3, 10), QTime(12, 0));
    return r;
}

// Eleven armies over three layouts, two players, and one layout tried once by one army.
QList<TacticalAttackRecord> elevenArmies()
{
    QList<TacticalAttackRecord> out;
    const QStringList layouts{QStringLiteral("box"), QStringLiteral("ring"), QStringLiteral("ant-3")};
    qint64 order = 1;
    // Army a gets 11 - a attacks, 66 in all. Layouts rotate with a + k, every fourth value of a +
    // k gives 2 stars and the others 3, and even k belongs to #P2. Seconds are 100 + 9 * k, so
    // just k = 9 and k = 10 go past 3:00, with 181 and 190. Changing a formula here changes the
    // totals the tests look for.
    for (int a = 0; a < kArmies.size(); ++a)
        for (int k = 0; k < 11 - a; ++k)
            out.append(rec(kArmies[a], layouts[(a + k) % 3], (a + k) % 4 == 0 ? 2 : 3, 80 + k, 100 + 9 * k, order++,
                           k % 2 ? QStringLiteral("#P1") : QStringLiteral("#P2")));
    // Hybrid had 8 attacks from the loop and this makes 9. With it the layouts are four, still
    // under the matrix limit of six.
    out.append(rec(QStringLiteral("hybrid"), QStringLiteral("island"), 3, 100, 140, order++));
    out.append(rec({}, {}, 1, 40, 90, order++)); // untagged
    return out;
}

// A report whose body is the tactical section of the given records.
class TacticalBody final : public ReportBase {
public:
    TacticalBody(Job job, QList<TacticalAttackRecord> records, bool perWar)
        : ReportBase(std::move(job)), m_records(std::move(records)), m_perWar(perWar)
    {
    }
    // The section helper borrows this report for the call, and the records stay members of the
    // body.
    BlockList content() override { return TacticalSections(*this).tacticalSection(m_records, m_perWar); }

private:
    QList<TacticalAttackRecord> m_records;
    bool m_perWar;
};

QByteArray renderSection(const QList<TacticalAttackRecord> &records, bool perWar = false,
                         const QString &language = QStringLiteral("en"))
{
    // The factory holds its own copy of the records, so it doesn't depend on the caller's list.
    return render(testsupport::probeJob(testsupport::probeClan(), language),
                  [records, perWar](Job job) -> std::unique_ptr<ReportBase> {
                      // The captured list is const inside the lambda, so it is copied into the
                      // body, while the job can be moved.
                      return std::make_unique<TacticalBody>(std::move(job), records, perWar);
                  });
}

// The body pages' text (the closing page left out), lines joined by single spaces.
QString bodyText(const pdftools::Pdf &pdf)
{
    // The loop stops before pages(), which is the number of the closing page; its texts would
    // otherwise blur the checks that something is absent.
    QString out;
    for (int i = 1; i < pdf.pages(); ++i)
        out += pdf.page(i);
    // Line breaks in table cells and wrapped sentences become single spaces, so tests can search
    // for a phrase as one string.
    return out.simplified();
}

// Does nothing unless the variable is set, and a file that can't be written is skipped, so a
// test's result doesn't depend on it.
void keep(const QByteArray &bytes, const QString &name)
{
    // VELLORAN_REPORT_OUT=<folder> keeps the report, to look at its pages.
    if (const QString out = qEnvironmentVariable("VELLORAN_REPORT_OUT"); !out.isEmpty()) {
        QFile file(out + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
}

} // namespace

// Eleven armies are one more than the matrix prints, which brings out the wording about its
// limits, and four layouts by two players fill the remaining tables.
TEST(TacticalSectionTest, ElevenArmiesPrintEveryTableWithTheCappedMatrixAndTheLegend)
{
    const QByteArray bytes = renderSection(elevenArmies());
    keep(bytes, QStringLiteral("tactical-en.pdf"));
    const pdftools::Pdf pdf(bytes);
    const QString text = bodyText(pdf);
    // Starting at -1 makes the first search begin at 0 and lets a heading at position 0 pass.
    qsizetype last = -1;
    const QStringList headings{QStringLiteral("Tactical Intelligence"), QStringLiteral("Findings"),
                               QStringLiteral("By army"),               QStringLiteral("By base layout"),
                               QStringLiteral("Army x base layout"),    QStringLiteral("Counters by layout"),
                               QStringLiteral("Who attacks with what"), QStringLiteral("Attack timing")};
    for (const QString &heading : headings) {
        // Each search starts after the heading before it, so the order is tested as well as the
        // presence. A missing heading gives -1, which can't be greater than last.
        const qsizetype at = text.indexOf(heading, last + 1);
        EXPECT_GT(at, last) << heading.toStdString();
        // After a missing heading the position stays where it was, so the later ones are still
        // looked for from the right place.
        last = std::max(last, at);
    }
    // 66 attacks from the loop and the one on island have a tag; the untagged one counts in the
    // total alone, giving 67 of 68.
    EXPECT_TRUE(text.contains(QStringLiteral("67 of 68 attacks with army or base set"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("rate of each pairing · the 10 armies and 6 layouts with the most attacks")));
    // Island was tried once, by one army: best 100% (1)*, no worst army.
    EXPECT_TRUE(text.contains(QStringLiteral("Island 1 Hybrid 100% (1)* — —")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("* marks fewer than 3 attacks: not a")));
    // Every record here has an attack order, so the note about averaged records must stay away.
    EXPECT_FALSE(text.contains(QStringLiteral("each player counts as one attack per war")));

    // The legend goes on the page of the section's last rows, never alone at the top of the next.
    for (int i = 1; i < pdf.pages(); ++i) {
        const QString page = pdf.page(i).simplified();
        if (page.contains(QStringLiteral("* marks fewer than 3 attacks")))
            EXPECT_TRUE(page.contains(QStringLiteral("Ran out of time (3:00)"))) << "page " << i;
    }
}

// Untagged attacks still count in the total: two of them give "0 de 2", and an empty list gives "0
// of 0".
TEST(TacticalSectionTest, WithoutClassifiedRecordsOnlyTheHeaderAndTheNoDataText)
{
    struct Case {
        QList<TacticalAttackRecord> records;
        QString language;
        QString subtitle;
        QString noData;
    };
    const QList<Case> cases{
        {{}, QStringLiteral("en"), QStringLiteral("0 of 0 attacks with army or base set"),
         QStringLiteral("No attack in the period has an army or base set.")},
        {{rec({}, {}, 3), rec({}, {}, 1, 40, 0, 0)}, QStringLiteral("pt"),
         QStringLiteral("0 de 2 ataques com exército ou base informados"),
         QStringLiteral("Nenhum ataque do período tem exército ou base informados.")},
        {{rec({}, {}, 2)}, QStringLiteral("es"), QStringLiteral("0 de 1 ataques con ejército o base informados"),
         QStringLiteral("Ningún ataque del período tiene ejército o base informados.")},
    };
    // The absent words cover the table headers of the languages used. The search is
    // case-sensitive, so "Attacks" doesn't hit the "attacks" of the subtitle.
    for (const Case &c : cases) {
        const QByteArray bytes = renderSection(c.records, false, c.language);
        const QString text = bodyText(pdftools::Pdf(bytes));
        EXPECT_TRUE(text.contains(c.subtitle)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.noData)) << text.toStdString();
        // Nothing else: no tables, no legend note.
        for (const char *absent : {"Attacks", "Ataques", "Destr.", "(1)*", "counters"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    }
}

TEST(TacticalSectionTest, BaseOnlyRecordsLeadWithTheLayoutTableAndNoArmyBlocks)
{
    // Four attacks alternate between box and ring with 0, 1, 2 and 0 stars, and have neither an
    // army, a time nor an order.
    QList<TacticalAttackRecord> records;
    for (int i = 0; i < 4; ++i)
        records.append(rec({}, i % 2 ? QStringLiteral("ring") : QStringLiteral("box"), i % 3, 45.6, 0, 0));
    const QString text = bodyText(pdftools::Pdf(renderSection(records)));
    EXPECT_TRUE(text.contains(QStringLiteral("Tactical Intelligence")));
    EXPECT_TRUE(text.contains(QStringLiteral("By base layout")));
    // These blocks need an army or a time, and no record has either.
    for (const char *absent : {"By army", "Army x base layout", "Counters by layout", "Attack timing"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    // 45.6% of destruction prints 46%; records without an order add the averaged-records note.
    EXPECT_TRUE(text.contains(QStringLiteral(" 46% —"))) << text.toStdString();
    // The zero order is what brings this note in; compare the eleven armies, where it is absent.
    EXPECT_TRUE(text.contains(QStringLiteral("each player counts as one attack per war, with the average of the stars.")));
}

TEST(TacticalSectionTest, PlayerTableOnlyForAClanWithTwoPlayers)
{
    const QList<TacticalAttackRecord> records = elevenArmies();
    // There are two players here, so the perWar flag alone takes the table away.
    EXPECT_FALSE(bodyText(pdftools::Pdf(renderSection(records, true))).contains(QStringLiteral("Who attacks with what")));
    QList<TacticalAttackRecord> onePlayer = records;
    // Just the tag changes and the names still differ, so the table has to count players by tag.
    for (TacticalAttackRecord &r : onePlayer)
        r.playerTag = QStringLiteral("#P1");
    EXPECT_FALSE(bodyText(pdftools::Pdf(renderSection(onePlayer))).contains(QStringLiteral("Who attacks with what")));
}

TEST(TacticalSectionTest, GroupRowsAndCells)
{
    // Small enough to check by hand: lalo and hybrid have two attacks each, so do box and ring,
    // and two records lack one of their tags.
    const QList<TacticalAttackRecord> records{
        rec(QStringLiteral("lalo"), QStringLiteral("box"), 3, 100, 0),
        rec(QStringLiteral("hybrid"), QStringLiteral("box"), 3, 95, 120),
        rec(QStringLiteral("lalo"), {}, 1, 50, 60),
        rec({}, QStringLiteral("ring"), 2, 70, 180),
        rec(QStringLiteral("hybrid"), QStringLiteral("ring"), 2, 0.8, 0),
    };
    // The untagged record forms no group of its own, so three distinct keys give two rows.
    const QList<TacticGroupRow> armies =
        TacticalSections::groupBy(records, [](const TacticalAttackRecord &r) { return r.army; });
    ASSERT_EQ(armies.size(), 2);
    // Two attacks each; hybrid has the higher 3-star rate? Both 1 of 2: first appearance holds.
    EXPECT_EQ(armies[0].name, QStringLiteral("lalo"));
    // Lalo has 3 stars and 1 star: the average is 2.0 and the 1-star attack is its one fail. Its
    // times are 0 and 60, and the average stays 60, not 30, because the untimed attack is left out
    // of the divisor too.
    EXPECT_EQ(armies[0].n, 2);
    EXPECT_EQ(armies[0].fails, 1);
    EXPECT_DOUBLE_EQ(armies[0].avgStars, 2.0);
    EXPECT_DOUBLE_EQ(armies[0].avgSeconds, 60); // only the timed attack counts
    // The same function groups by any key. Both layouts have two attacks, so the 3-star rate
    // decides their order.
    const QList<TacticGroupRow> layouts =
        TacticalSections::groupBy(records, [](const TacticalAttackRecord &r) { return r.baseStyle; });
    ASSERT_EQ(layouts.size(), 2);
    EXPECT_EQ(layouts[0].name, QStringLiteral("box")); // 2 of 2 beats 0 of 2
    EXPECT_EQ(layouts[0].triples, 2);

    // An empty group must give zeros; dividing by its size would give no usable average.
    const TacticGroupRow none = TacticalSections::tacticStats(QStringLiteral("x"), {});
    EXPECT_EQ(none.n, 0);
    EXPECT_EQ(none.avgStars, 0);

    // An identifier is split at its hyphens and each word gets a capital; a digit stays as it is.
    EXPECT_EQ(TacticalSections::tactic(QStringLiteral("root-rider")), QStringLiteral("Root Rider"));
    EXPECT_EQ(TacticalSections::tactic(QStringLiteral("ant-3")), QStringLiteral("Ant 3"));

    // Three attacks is the smallest sample printed without the asterisk, and 2 of 3 rounds from
    // 66.7 to 67.
    tactical_insights::TacticStat twoOfThree;
    twoOfThree.attacks = 3;
    twoOfThree.triples = 2;
    tactical_insights::TacticStat oneOfOne;
    oneOfOne.attacks = 1;
    oneOfOne.triples = 1;
    EXPECT_EQ(TacticalSections::statRate(twoOfThree), QStringLiteral("67% (3)"));
    EXPECT_EQ(TacticalSections::statRate(oneOfOne), QStringLiteral("100% (1)*"));

    // The limits belong to the better colour: exactly 0.75 is good and exactly 0.5 takes the
    // header fill, while a hair less falls to the next colour.
    EXPECT_EQ(TacticalSections::rateText(0.75), palette::good);
    EXPECT_EQ(TacticalSections::rateText(0.7499), palette::accent);
    EXPECT_EQ(TacticalSections::rateFill(0.5), palette::headerFill);
    EXPECT_EQ(TacticalSections::rateFill(0.4999), palette::badSoft);
}

TEST(TacticalSectionTest, DestructionAsFractionAndMatrixPairCells)
{
    // 0.8 of destruction is a fraction: 80%. Two of three on one pairing: 67% over "3 att.".
    QList<TacticalAttackRecord> records{rec(QStringLiteral("lalo"), QStringLiteral("box"), 3, 0.8),
                                        rec(QStringLiteral("lalo"), QStringLiteral("box"), 3, 0.8),
                                        rec(QStringLiteral("lalo"), QStringLiteral("box"), 1, 0.8),
                                        rec(QStringLiteral("hybrid"), QStringLiteral("ring"), 3, 0.8)};
    const QString text = bodyText(pdftools::Pdf(renderSection(records)));
    EXPECT_TRUE(text.contains(QStringLiteral(" 80% ")));
    EXPECT_TRUE(text.contains(QStringLiteral("rate of each pairing"))) << text.toStdString();
    // Two armies and two layouts fit whole, so the caption must not speak of a limit.
    EXPECT_FALSE(text.contains(QStringLiteral("the 10 armies")));
    // The cell is two lines high, so the extracted text puts the rate before the army's name and
    // the count after it. The dash between them is lalo's cell for ring, which it did not attack.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("67% Lalo — 3 att\\.")))) << text.toStdString();
}

TEST(TacticalSectionTest, SevenLayoutsCapTheMatrixToo)
{
    // Seven layouts are one more than the matrix holds. With a single army the other limit isn't
    // reached, yet the caption names both.
    QList<TacticalAttackRecord> records;
    for (const char *layout : {"box", "ring", "ant-3", "island", "teaser", "diamond", "asymmetric"})
        records.append(rec(QStringLiteral("lalo"), QString::fromLatin1(layout), 3));
    const QString text = bodyText(pdftools::Pdf(renderSection(records)));
    EXPECT_TRUE(text.contains(QStringLiteral("the 10 armies and 6 layouts with the most attacks"))) << text.toStdString();
}

TEST(TacticalSectionTest, ReportsCarryTheSectionOnlyWhenAsked)
{
    ClanReportData clan = testsupport::clanFixture();
    for (RecentClanWar &war : clan.summary.recentWars)
        for (int m = 0; m < war.members.size(); ++m) {
            // The war members get four armies in turn, and every third one attacks ring while the
            // rest attack box, so the clan has tagged attacks by several players.
            war.members[m].army = kArmies[m % 4];
            war.members[m].baseStyle = m % 3 ? QStringLiteral("box") : QStringLiteral("ring");
        }
    const auto textOf = [](const ReportRecord &data, const QString &language) {
        return bodyText(pdftools::Pdf(render(testsupport::probeJob(data, language), makeReport)));
    };
    // The tags are already set here, so the section's absence comes from the flag and not from a
    // lack of data.
    EXPECT_FALSE(textOf(clan, QStringLiteral("en")).contains(QStringLiteral("Tactical Intelligence")));
    clan.includeTactical = true;
    const QByteArray clanBytes = render(testsupport::probeJob(clan, QStringLiteral("es")), makeReport);
    keep(clanBytes, QStringLiteral("clan-tactical-es.pdf"));
    const pdftools::Pdf clanPdf(clanBytes);
    const QString clanText = bodyText(clanPdf);
    const qsizetype at = clanText.indexOf(QStringLiteral("Inteligencia Táctica"));
    // If the section were missing, -1 could not be greater than the other position, so this also
    // proves that it is there.
    EXPECT_GT(at, clanText.indexOf(QStringLiteral("Defensa por jugador"))) << clanText.toStdString();
    // The last mention of the wars heading is taken, since the same words may occur earlier in the
    // text.
    EXPECT_LT(at, clanText.lastIndexOf(QStringLiteral("Guerras del período")));
    EXPECT_TRUE(clanText.contains(QStringLiteral("Quién ataca con qué")));
    // Every footer names the file's page count.
    const QString pages = QString::number(clanPdf.pages());
    for (int i = 1; i < clanPdf.pages(); ++i)
        EXPECT_TRUE(clanPdf.page(i).contains(QRegularExpression(QStringLiteral("Página %1 de %2").arg(i).arg(pages))));

    PlayerReportData player = testsupport::playerFixture();
    for (int i = 0; i < player.summary.recentWars.size(); ++i) {
        // Three armies in turn, all on one layout, give the player's section enough for its army
        // table.
        player.summary.recentWars[i].army = kArmies[i % 3];
        player.summary.recentWars[i].baseStyle = QStringLiteral("box");
    }
    player.includeTactical = true;
    const QByteArray playerBytes = render(testsupport::probeJob(player, QStringLiteral("pt")), makeReport);
    keep(playerBytes, QStringLiteral("player-tactical-pt.pdf"));
    const QString playerText = bodyText(pdftools::Pdf(playerBytes));
    EXPECT_TRUE(playerText.contains(QStringLiteral("Inteligência Tática"))) << playerText.toStdString();
    EXPECT_TRUE(playerText.contains(QStringLiteral("Por exército")));
    // A player report has one attacker, so the table that compares players has no place in it.
    EXPECT_FALSE(playerText.contains(QStringLiteral("Quem ataca com o quê")));
}

} // namespace tactical_section_test
