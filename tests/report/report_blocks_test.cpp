/*
 * Checks the building blocks of a report: text cleaning, small helpers, pictures, star text and,
 * above all, how blocks are laid out over pages. reportWith wraps a lambda in a BodyReport, whose
 * content() hands the report itself to the lambda so that it can call the block factories. A test
 * then looks at the result in one of two ways: bodyPages() gives placements, found by block name
 * through placementsOf, and document() gives PDF bytes that pdftools reads as text. Page indices
 * of the first start at 0, page numbers of the second at 1.
 */
#include "pdf_tools.h"
#include "support/report_probe.h"

#include "ui/report/report_base.h"
#include "ui/report/report_layout.h"
#include "ui/report/report_pdf.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace report;
using testsupport::probeJob;

namespace {

// A report whose body the test gives.
class BodyReport final : public ReportBase {
public:
    // The body is only stored here and runs when content() is called, so whatever it captures by
    // reference has to live until then.
    BodyReport(Job job, std::function<BlockList(const ReportBase &)> body)
        : ReportBase(std::move(job)), m_body(std::move(body))
    {
    }
    // Runs the body anew at each call. A test may ask the same report for bodyPages() and then
    // document(), so the body should give equal blocks each time.
    BlockList content() override { return m_body(*this); }

private:
    std::function<BlockList(const ReportBase &)> m_body;
};

std::unique_ptr<BodyReport> reportWith(std::function<BlockList(const ReportBase &)> body)
{
    return std::make_unique<BodyReport>(probeJob(), std::move(body));
}

// Builds a table of rows + 1 entries: index 0 is the header and data row i is at index i + 1.
// Slice bounds count in these indices, so a table of 60 members ends at 61.
std::shared_ptr<const Table> rowsTable(const ReportBase &r, int rows)
{
    QList<TableRow> all{r.header({QStringLiteral("Member"), QStringLiteral("Wars")}, {0})};
    // zebra takes the data index, not the table index, so the first member is unshaded and the
    // second shaded.
    for (int i = 0; i < rows; ++i)
        all.append({{r.cell(QStringLiteral("member %1").arg(i), Qt::AlignLeft), r.cell(QString::number(i))},
                    ReportBase::zebra(i)});
    return r.table({{0, 3}, {0, 1}}, all);
}

// The placements of the block named `name`, page by page.
QList<QPair<int, Placement>> placementsOf(const QList<Page> &pages, const QString &name)
{
    // A block split over pages gives one entry for each slice; a block that was not placed under
    // this name gives an empty list.
    QList<QPair<int, Placement>> out;
    for (int p = 0; p < pages.size(); ++p)
        for (const Placement &item : pages[p].items)
            if (item.block->name == name)
                out.append({p, item});
    return out;
}

} // namespace

TEST(ReportBlocksTest, CleaningKeepsWhatTheBodyFaceDrawsOnOneLine)
{
    const auto r = reportWith([](const ReportBase &) { return BlockList{}; });
    // A character that is removed leaves no double space: "Lobos 🐺 do 🐺 Sul" closes up to single
    // ones. Line breaks, tabs, U+2028 and the no-break space count as spaces too, and the ends are
    // trimmed. If nothing is left, the fallback is used. The star goes unless keepStars is set.
    struct Case {
        QString in;
        QString fallback;
        bool keepStars;
        QString out;
    } cases[] = {
        {QStringLiteral("🐺🐺🐺"), QStringLiteral("#2PQ8"), false, QStringLiteral("#2PQ8")},
        {QStringLiteral("Lobos 🐺 do 🐺 Sul"), {}, false, QStringLiteral("Lobos do Sul")},
        {QStringLiteral("Foo\nBar"), {}, false, QStringLiteral("Foo Bar")},
        {QStringLiteral("  Foo \t\t Bar\u2028Baz\u00a0 "), {}, false, QStringLiteral("Foo Bar Baz")},
        {QStringLiteral("狼群"), QStringLiteral("#TAG"), false, QStringLiteral("#TAG")},
        {QStringLiteral("Águias – Ñandú · Уолк"), {}, false, QStringLiteral("Águias – Ñandú · Уолк")},
        {QStringLiteral("3★ trophies"), {}, false, QStringLiteral("3 trophies")},
        {QStringLiteral("3★ trophies"), {}, true, QStringLiteral("3★ trophies")},
        {QString(), QStringLiteral("fallback"), false, QStringLiteral("fallback")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(r->clean(c.in, c.fallback, c.keepStars), c.out) << c.in.toStdString();
}

TEST(ReportBlocksTest, SmallHelpersFollowTheirRules)
{
    EXPECT_EQ(hex(palette::accent), QStringLiteral("#8f5d00"));
    // Even indices have no colour of their own; odd ones give the panel colour.
    EXPECT_FALSE(ReportBase::zebra(0));
    EXPECT_EQ(ReportBase::zebra(1), palette::panel);
    EXPECT_FALSE(ReportBase::zebra(4));
    EXPECT_EQ(ReportBase::zebra(5), palette::panel);
    // Spaces and # are skipped before the first character is upper-cased; " ## " has nothing left
    // and gives the question mark.
    EXPECT_EQ(ReportBase::initialOf(QStringLiteral("#abc")), QStringLiteral("A"));
    EXPECT_EQ(ReportBase::initialOf(QStringLiteral(" ## ")), QStringLiteral("?"));
    // The emoji is two UTF-16 units, so the initial has to be taken by code point: the first QChar
    // alone would be half a character.
    EXPECT_EQ(ReportBase::initialOf(QStringLiteral("😀x")), QStringLiteral("😀"));
    EXPECT_EQ(ReportBase::initialOf(QStringLiteral("élan")), QStringLiteral("É"));
    // A4 is 595.28 pt wide, but the layout counts from the whole 595; 531 is that less 64.
    EXPECT_DOUBLE_EQ(ReportBase::width(), 531.0) << "from the page the writer writes, 595 pt";
    EXPECT_TRUE(starSvg(palette::gold).contains("fill=\"#f2b12e\""));
}

TEST(ReportBlocksTest, APictureWithoutBytesDrawsTheInitialInAFaceThatHasIt)
{
    // The number face has no Cyrillic: that initial is drawn in the title face, never as a blank box.
    QByteArray notAnImage("not an image");
    const auto r = reportWith([&](const ReportBase &b) {
        // The first argument picks an entry of the job's images. With no bytes to draw there, the
        // picture falls back to the initial of the name.
        return BlockList{b.picture(0, QStringLiteral("Уолк"), palette::accent, 64),
                         b.picture(5, QStringLiteral("#zeta"), palette::info, 64)};
    });
    const pdftools::Pdf pdf(r->document());
    // Split into whole words, so contains() asks for the initial standing alone and not for a
    // letter inside some other text.
    const QStringList words = pdf.page(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    EXPECT_TRUE(words.contains(QStringLiteral("У"))) << pdf.page(1).toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("Z"))) << pdf.page(1).toStdString();

    // Bytes that are no picture give the initial too.
    Job job = probeJob();
    job.images = {notAnImage};
    // Built directly, because reportWith uses the default job and this report needs its own
    // images.
    BodyReport withBytes(job, [](const ReportBase &b) {
        return BlockList{b.picture(0, QStringLiteral("Kira"), palette::accent, 64)};
    });
    const pdftools::Pdf bad(withBytes.document());
    EXPECT_TRUE(bad.page(1).split(QRegularExpression(QStringLiteral("\\s+"))).contains(QStringLiteral("K")));
}

TEST(ReportBlocksTest, StarTextBreaksBetweenWordsAtTheWidthItIsGiven)
{
    const auto r = reportWith([](const ReportBase &) { return BlockList{}; });
    const TextStyle style = r->text(6.5);
    const QString subtitle = QStringLiteral("Aldeas atacadas, sumando las guerras 3★");
    const BlockPtr line = r->textWithStars(subtitle, style);
    const BlockPtr wrapped = r->wrappedWithStars(subtitle, style);
    // The star is drawn as an icon, so it is left out of the measured text and 6 pt are added for
    // it.
    const qreal natural = textWidth(QStringLiteral("Aldeas atacadas, sumando las guerras 3"), style) + 6;
    EXPECT_NEAR(wrapped->height(natural + 20), line->height(natural + 20), 0.01) << "one line when it fits";
    // Heights are compared in multiples of a single line. At the width of 1 used below no word
    // fits, so each takes its own line: Aldeas, atacadas, sumando, las, guerras and 3★ make six.
    EXPECT_NEAR(wrapped->height(natural * 0.6), 2 * line->height(natural), 0.01) << "two lines at 60%";
    // A word wider than the line stands alone rather than vanish.
    EXPECT_NEAR(wrapped->height(1), 6 * line->height(natural), 0.01);
}

TEST(ReportBlocksTest, TextWithStarsPrintsTheStarAsAnIconWhateverTheFaceHolds)
{
    // pdftotext reads the pieces; the star itself is a path, never a character of the font.
    const auto r = reportWith([](const ReportBase &b) {
        return BlockList{b.textWithStars(QStringLiteral("3★ rate"), b.text(12)),
                         b.stars(QStringLiteral("2.50"), b.text(12, true), 9)};
    });
    const pdftools::Pdf pdf(r->document());
    const QString page = pdf.page(1);
    // The icon leaves a gap between the two pieces, and how many spaces pdftotext prints for it is
    // not fixed, hence \s+.
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("3\\s+rate")))) << page.toStdString();
    EXPECT_FALSE(page.contains(QChar(0x2605)));
    EXPECT_TRUE(page.contains(QStringLiteral("2.50")));
}

TEST(ReportBlocksTest, ATitledTableOfSixtyRowsHasItsHeadingOnceAndItsHeaderOnEveryPage)
{
    const auto r = reportWith([](const ReportBase &b) {
        BlockList body;
        // These lines make the table start part way down the first page, so the first slice has
        // less room than a full page gives.
        for (int i = 0; i < 6; ++i)
            body.append(b.textWithStars(QStringLiteral("filler"), b.text(9)));
        body.append(named(b.titledTable(b.section(QStringLiteral("Roster")), rowsTable(b, 60)), QStringLiteral("t")));
        return body;
    });
    const QList<Page> pages = r->bodyPages();
    const auto slices = placementsOf(pages, QStringLiteral("t"));
    ASSERT_GE(slices.size(), 2);
    // A slice runs from start up to, but not including, end. The next has to begin where the last
    // ended, so no row is lost or printed twice. The header counts only in the first slice; its
    // repeats on later pages are outside these ranges.
    EXPECT_EQ(slices.first().second.slice->start, 0);
    for (int i = 1; i < slices.size(); ++i) {
        EXPECT_EQ(slices[i].second.slice->start, slices[i - 1].second.slice->end) << "rows follow on";
        EXPECT_EQ(slices[i].first, slices[i - 1].first + 1);
    }
    EXPECT_EQ(slices.last().second.slice->end, 61);

    const pdftools::Pdf pdf(r->document());
    int headings = 0;
    // The table starts on the first page, so its slices are on PDF pages 1 to slices.size().
    for (int p = 1; p <= int(slices.size()); ++p) {
        const QString page = pdf.page(p);
        headings += int(page.count(QStringLiteral("Roster")));
        // The capital M matters: the data rows say "member 7" in small letters and are not
        // counted.
        EXPECT_EQ(page.count(QStringLiteral("Member ")), 1) << "the header row heads page " << p;
    }
    EXPECT_EQ(headings, 1);
}

TEST(ReportBlocksTest, ATitledTableThatWouldShowOnlyItsHeaderMovesWholeToTheNextPage)
{
    // A spacer leaves room for the heading and the header row, not for a data row.
    const auto r = reportWith([](const ReportBase &b) {
        const auto t = rowsTable(b, 5);
        const qreal w = ReportBase::width();
        const PageFrame f = b.frame();
        const QRectF body = f.bodyRect(0);
        const qreal heading = b.section(QStringLiteral("Roster"))->height(w);
        // What remains under the spacer and the gap is the heading, the header row and half of the
        // first data row. The missing half is what forces the move.
        const qreal fill = body.height() - f.gap - heading - t->rowHeight(0, w) - t->rowHeight(1, w) / 2;
        return BlockList{named(spacer(fill), QStringLiteral("fill")),
                         named(b.titledTable(b.section(QStringLiteral("Roster")), t), QStringLiteral("t"))};
    });
    const QList<Page> pages = r->bodyPages();
    const auto slices = placementsOf(pages, QStringLiteral("t"));
    ASSERT_EQ(slices.size(), 1);
    EXPECT_EQ(slices.first().first, 1) << "nothing of the table stays on page 1";
    EXPECT_EQ(slices.first().second.slice->start, 0);
    // The header and the 5 data rows, 1 + 5 = 6, are all in the one slice.
    EXPECT_EQ(slices.first().second.slice->end, 6);
}

TEST(ReportBlocksTest, KeptBlocksMoveWholeAndOneTallerThanAPageIsSplitAtItsChildren)
{
    const auto r = reportWith([](const ReportBase &b) {
        BlockList tall;
        // 40 children of 40 pt make 1600 pt, more than the 842 pt of an A4 page, so this group
        // cannot stay whole on any page.
        for (int i = 0; i < 40; ++i)
            tall.append(named(spacer(40), QStringLiteral("child")));
        return BlockList{named(spacer(500), QStringLiteral("top")),
                         named(keep({spacer(200), spacer(100)}), QStringLiteral("kept")),
                         named(keep(tall), QStringLiteral("tall")), named(spacer(10), QStringLiteral("after"))};
        Q_UNUSED(b);
    });
    const QList<Page> pages = r->bodyPages();
    const auto kept = placementsOf(pages, QStringLiteral("kept"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().first, 1) << "300 pt do not fit under 500 pt: the block starts page 2";
    // A group that is split is not placed itself; its children are placed instead, and all 40 have
    // to turn up.
    EXPECT_EQ(placementsOf(pages, QStringLiteral("tall")).size(), 0);
    const auto children = placementsOf(pages, QStringLiteral("child"));
    EXPECT_EQ(children.size(), 40);
    EXPECT_GE(children.last().first, 2);
    EXPECT_EQ(placementsOf(pages, QStringLiteral("after")).size(), 1);
}

TEST(ReportBlocksTest, ATooTallUnbreakableBlockIsClippedAndAnEndlessBodyEndsWithAnError)
{
    const auto clipped = reportWith([](const ReportBase &) {
        // The first spacer is taller than any page and has no children to split at. It is placed
        // once and clipped, and the block after it goes on to the next page, index 1.
        return BlockList{named(spacer(5000), QStringLiteral("huge")), named(spacer(10), QStringLiteral("after"))};
    });
    const QList<Page> pages = clipped->bodyPages();
    const auto huge = placementsOf(pages, QStringLiteral("huge"));
    ASSERT_EQ(huge.size(), 1);
    EXPECT_TRUE(huge.first().second.clipped);
    EXPECT_EQ(placementsOf(pages, QStringLiteral("after")).first().first, 1);

    // A table whose rows would need far more than the page cap.
    const auto endless = reportWith([](const ReportBase &b) {
        // The body is not cut at the cap: document() throws, so the caller gets no partial PDF.
        return BlockList{b.titledTable(b.section(QStringLiteral("Rows")), rowsTable(b, 40000))};
    });
    EXPECT_THROW(endless->document(), std::runtime_error);

    // A row taller than a page still advances: one row per fresh page, clipped.
    const auto tallRows = reportWith([](const ReportBase &b) {
        // One header and three rows of 1200 pt, each taller than an A4 page.
        QList<TableRow> rows{b.header({QStringLiteral("A")}, {0})};
        for (int i = 0; i < 3; ++i)
            rows.append({{spacer(1200)}, std::nullopt});
        return BlockList{named(b.titledTable(b.section(QStringLiteral("Tall")), b.table({{0, 1}}, rows)),
                               QStringLiteral("t"))};
    });
    const auto slices = placementsOf(tallRows->bodyPages(), QStringLiteral("t"));
    // The header shares the first page with the first row, then each row has its own: ranges 0 to
    // 2, 2 to 3 and 3 to 4. A page has to take at least one row even when it does not fit, or the
    // layout would never get past it.
    ASSERT_EQ(slices.size(), 3);
    EXPECT_TRUE(slices.first().second.clipped);
    EXPECT_EQ(slices.last().second.slice->end, 4);
}
