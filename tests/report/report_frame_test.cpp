/*
 * Renders whole reports to PDF bytes in memory and reads them back through pdftools::Pdf, to check
 * the frame around a body: page count, running header, footer, closing page, title, author, fonts,
 * images and links. Bodies come from the shared probe or from small ReportBase subclasses declared
 * inside a test and made by a lambda factory that receives the job. A language set through L10n
 * outlives the test that set it, so the language test ends by setting pt again.
 */
#include "pdf_tools.h"
#include "support/report_probe.h"

#include "core/l10n.h"
#include "ui/report/report_base.h"
#include "ui/report/report_pdf.h"
#include "ui/report/report_pdf_info.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>

using namespace report;
using testsupport::probeClan;
using testsupport::probeFactory;
using testsupport::probeJob;

namespace {

// The job is taken by value, so a test can change its own copy first, for example drop the icon or
// spoil a font, and still use it afterwards. The default shape gives a three-page body.
QByteArray renderProbe(Job job, testsupport::ProbeShape shape = {})
{
    return render(job, probeFactory(shape));
}

} // namespace

// The closing page counts in the total but prints no number: three body pages give "Page 1 of 4"
// to "Page 3 of 4", and page 4 stays without one.
TEST(ReportFrameTest, AThreePageBodyGetsHeadersFootersAndAClosingPage)
{
    const QByteArray bytes = renderProbe(probeJob());
    // VELLORAN_REPORT_OUT=<folder> keeps the file, to look at its pages.
    if (const QString out = qEnvironmentVariable("VELLORAN_REPORT_OUT"); !out.isEmpty()) {
        QFile file(out + QStringLiteral("/probe-en.pdf"));
        // A file that can't be opened is skipped without a failure, because the saved copy plays
        // no part in the checks below.
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        // The other languages are rendered just for this folder, with a name that mixes accents,
        // an emoji and a CJK character.
        for (const char *lang : {"es", "pt"}) {
            QFile other(out + QStringLiteral("/probe-%1.pdf").arg(QLatin1String(lang)));
            if (other.open(QIODevice::WriteOnly))
                other.write(renderProbe(probeJob(probeClan(QStringLiteral("Águias 🦅 do Sul 狼")), QString::fromLatin1(lang))));
        }
    }
    const pdftools::Pdf pdf(bytes);
    // This must stop the test on failure, since the calls below ask for pages 2 to 4 by number.
    ASSERT_EQ(pdf.pages(), 4);
    EXPECT_TRUE(pdf.info(QStringLiteral("Page size")).contains(QStringLiteral("A4")));
    EXPECT_EQ(pdf.info(QStringLiteral("Title")), QStringLiteral("Alpha Wolves · #2PQ8 · Clan report"));
    EXPECT_EQ(pdf.info(QStringLiteral("Creator")), QStringLiteral("Velloran"));
    EXPECT_EQ(pdf.info(QStringLiteral("Author")), QStringLiteral("Velloran"));

    const QString first = pdf.page(1);
    EXPECT_FALSE(first.contains(QStringLiteral("Clan report"))) << "page 1 has no running header";
    EXPECT_TRUE(first.contains(QStringLiteral("Page 1 of 4")));
    // Pages 2 and 3 are the body pages after the first, the ones that carry both the running
    // header and the footer.
    for (int i = 2; i <= 3; ++i) {
        const QString page = pdf.page(i);
        EXPECT_TRUE(page.contains(QStringLiteral("Alpha Wolves · #2PQ8"))) << i;
        EXPECT_TRUE(page.contains(QStringLiteral("Clan report"))) << i;
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of 4").arg(i))) << i;
        EXPECT_TRUE(page.contains(QStringLiteral("Velloran · velloran.app"))) << i;
    }
    const QString closing = pdf.page(4);
    EXPECT_FALSE(closing.contains(QStringLiteral("Page")));
    EXPECT_TRUE(closing.contains(QStringLiteral("Discover Velloran")));
    EXPECT_TRUE(closing.contains(QStringLiteral("This clan on Velloran:")));
    // The address may break after the slash in the extracted text, and \s* accepts that break.
    EXPECT_TRUE(closing.contains(QRegularExpression(QStringLiteral("orvane\\.com/\\s*en/fan-content-policy"))));
}

TEST(ReportFrameTest, AOnePageBodyMakesTwoPagesAndThePlayerKindNamesItsShareLine)
{
    PlayerReportData player;
    player.name = QStringLiteral("Kira");
    player.tag = QStringLiteral("#PLAY");
    player.shareUrl = QStringLiteral("https://velloran.app/link/?player=PLAY");
    // The probe reads a clan record; a player body of its own is one paragraph.
    struct OnePage final : ReportBase {
        using ReportBase::ReportBase;
        BlockList content() override { return {paragraph(QStringLiteral("Body"), text(9))}; }
    };
    Job job = probeJob(player);
    // The one paragraph fills one page and the closing page follows, hence two. Page 1 has no
    // running header, so the report kind is checked in the title instead.
    const pdftools::Pdf pdf(render(job, [](Job j) { return std::make_unique<OnePage>(std::move(j)); }));
    ASSERT_EQ(pdf.pages(), 2);
    EXPECT_TRUE(pdf.page(1).contains(QStringLiteral("Page 1 of 2")));
    EXPECT_FALSE(pdf.page(1).contains(QStringLiteral("Player report")));
    EXPECT_TRUE(pdf.page(2).contains(QStringLiteral("This player on Velloran:")));
    EXPECT_EQ(pdf.info(QStringLiteral("Title")), QStringLiteral("Kira · #PLAY · Player report"));
}

TEST(ReportFrameTest, AComparisonJoinsBothNamesAndHasNoShareLine)
{
    ClanCompareReportData compare;
    compare.sideA.name = QStringLiteral("Alpha");
    compare.sideA.tag = QStringLiteral("#AAAA");
    compare.sideB.name = QStringLiteral("🐺🐺");
    compare.sideB.tag = QStringLiteral("#BBBB");
    struct Empty final : ReportBase {
        using ReportBase::ReportBase;
        BlockList content() override { return {}; }
    };
    const pdftools::Pdf pdf(render(probeJob(compare), [](Job j) { return std::make_unique<Empty>(std::move(j)); }));
    // A side whose name has nothing the face can draw is called by its tag: "🐺🐺" becomes "#BBBB",
    // while "Alpha" keeps its name and shows no tag.
    EXPECT_EQ(pdf.info(QStringLiteral("Title")), QStringLiteral("Alpha x #BBBB · Clan comparison"));
    // The last page is found by the count, so the check doesn't depend on how many pages an empty
    // body takes.
    EXPECT_FALSE(pdf.page(pdf.pages()).contains(QStringLiteral("on Velloran:")));
}

TEST(ReportFrameTest, OnlyTheFourFacesAreEmbeddedWhateverTheName)
{
    const pdftools::Pdf pdf(renderProbe(probeJob(probeClan(QStringLiteral("Lobos 🐺 狼 Уолк ✓ ➔ Alpha")))));
    const auto fonts = pdf.fonts();
    ASSERT_FALSE(fonts.isEmpty());
    QStringList names;
    for (const auto &[name, embedded] : fonts) {
        // Embedding is checked for each entry before duplicates go, so a second, unembedded copy
        // of a face would still fail.
        EXPECT_TRUE(embedded) << name.toStdString();
        names.append(name);
    }
    // A face may be listed several times and in any order; the comparison below needs each name
    // once and sorted.
    names.removeDuplicates();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("LilitaOne"), QStringLiteral("Nunito-Black"),
                                  QStringLiteral("Nunito-Bold"), QStringLiteral("Nunito-Regular")}));
    // The Cyrillic word is drawable and stays; emoji, CJK and the marks the face lacks do not.
    EXPECT_TRUE(pdf.page(1).contains(QStringLiteral("Lobos Уолк Alpha")));
}

TEST(ReportFrameTest, TheClosingPageLinksTheSiteAndTheShareLineAndItsCodeIsVector)
{
    const QByteArray bytes = renderProbe(probeJob());
    // Links are looked for in the raw bytes because they are annotations, not page text. The tag
    // loses its # in the share link: #2PQ8 gives clan=2PQ8.
    EXPECT_TRUE(bytes.contains("/URI (https://velloran.app)"));
    EXPECT_TRUE(bytes.contains("/URI (https://velloran.app/link/?clan=2PQ8)"));
    const pdftools::Pdf pdf(bytes);
    // Reading the size from the resource itself keeps the test valid when the icon changes.
    const QSize icon = QImage(QStringLiteral(":/assets/brand/app_icon.png")).size();
    const auto images = pdf.images();
    // An empty list would let the loop below pass without checking anything. A share code drawn as
    // a bitmap would show up there with a size of its own.
    ASSERT_FALSE(images.isEmpty());
    for (const auto &[page, w, h] : images) {
        // The icon (and its alpha mask) in the footers and on the closing page, nothing else.
        EXPECT_EQ(QSize(w, h), icon) << "page " << page;
    }
}

TEST(ReportFrameTest, WithoutTheIconTheFooterStartsWithTheProductLine)
{
    Job job = probeJob();
    job.icon.reset();
    const pdftools::Pdf pdf(renderProbe(job));
    EXPECT_EQ(pdf.pages(), 4);
    EXPECT_TRUE(pdf.images().isEmpty());
    EXPECT_TRUE(pdf.page(4).contains(QStringLiteral("Velloran")));
}

TEST(ReportFrameTest, TheAuthorEntryIsAddedOnceAndLeavesOddFilesAlone)
{
    EXPECT_EQ(pdf_info::withAuthor("not a pdf", QStringLiteral("Velloran")), QByteArray("not a pdf"));
    // The rendered file already names its author, so a second call with another name must return
    // the same bytes, neither replacing the entry nor adding one.
    const QByteArray once = renderProbe(probeJob(), {1, 2});
    EXPECT_EQ(pdf_info::withAuthor(once, QStringLiteral("Other")), once);
}

TEST(ReportFrameTest, TheReportSpeaksTheJobsLanguageAndLeavesTheCallersAlone)
{
    // The caller's language differs from the job's on purpose: after a Spanish render, lang() must
    // still say pt.
    L10n::setLang(QStringLiteral("pt"));
    const pdftools::Pdf spanish(renderProbe(probeJob(probeClan(), QStringLiteral("es"))));
    EXPECT_EQ(L10n::lang(), QStringLiteral("pt"));
    EXPECT_TRUE(spanish.page(2).contains(QStringLiteral("Informe del clan")));
    EXPECT_TRUE(spanish.page(1).contains(QStringLiteral("Página 1 de 4")));
    EXPECT_TRUE(spanish.page(4).contains(QStringLiteral("Conoce Velloran")));
    // A job in fr gets the Portuguese texts.
    const pdftools::Pdf other(renderProbe(probeJob(probeClan(), QStringLiteral("fr"))));
    EXPECT_TRUE(other.page(4).contains(QStringLiteral("Conheça o Velloran")));
    L10n::setLang(QStringLiteral("pt"));
}

TEST(ReportFrameTest, AFontThatIsNoTrueTypeFailsTheRender)
{
    Job job = probeJob();
    // One bad face is enough: the render must throw and not go on with a substitute.
    job.blackFont = QByteArray("not a font");
    EXPECT_THROW(renderProbe(job), std::runtime_error);
}
