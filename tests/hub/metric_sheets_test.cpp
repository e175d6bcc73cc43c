/*
 * Drives the metric explanation sheet and the metrics guide, built directly or opened through the
 * hub_widgets functions over a real window, and checks their texts, colours, order and geometry. A
 * test that opens a sheet over a window follows one sequence: the fixture makes a window with an
 * overlay host, the sheet is opened from the context widget this returns, settle() moves the
 * manual animation clock on, and the sheet is looked up among the window's descendants. Language,
 * palette, reduced motion and the animation clock are shared by the whole process, so the fixture
 * sets them again after each test.
 */
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/hub/metric_sheets.h"
#include "ui/nav/hub_sheet.h"
#include "ui/nav/overlay_host.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace metric_sheets_test {

namespace {

// Holds one window at a time. Calling window() again destroys the earlier window with everything
// parented to it, so a test can open several sheets in turn without finding an old one.
class MetricSheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // From here on animation time moves through advanceForTesting(), so settle() has to run
        // before a sheet's final geometry is read.
        AnimationDriver::setManualTimeForTesting(true);
        motion::setReducedOverride(true);
        m_wasLight = PaletteFlag::isLight();
    }
    void TearDown() override
    {
        // The window goes first, so that its widgets are destroyed while the test's palette,
        // language and manual clock still apply.
        m_window.reset();
        PaletteFlag::setLight(m_wasLight);
        // Portuguese is set as a fixed value, unlike the palette, whose earlier value SetUp()
        // saved in m_wasLight.
        L10n::setLang(QStringLiteral("pt"));
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }

    // Returns a plain child widget to open sheets from. The window owns it, so the pointer is dead
    // once the next call replaces the window.
    QWidget *window(int width, int height = 800)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, height);
        m_context = new QWidget(m_window.get());
        auto *host = new OverlayHost(m_window.get());
        // The window has no layout, so the host is given its full rectangle by hand before a sheet
        // is placed in it.
        host->setGeometry(m_window->rect());
        m_window->show();
        QCoreApplication::processEvents();
        return m_context;
    }

    void settle()
    {
        AnimationDriver::advanceForTesting(1000);
        QCoreApplication::processEvents();
    }

    // Searches the whole subtree and does not ask about visibility: a match proves that a label
    // with the text exists, not that it can be seen.
    static QStringList texts(QWidget *w)
    {
        QStringList out;
        for (auto *l : w->findChildren<TextLabel *>())
            out.append(l->text());
        return out;
    }

    std::unique_ptr<QWidget> m_window;
    QWidget *m_context = nullptr;
    bool m_wasLight = false;
};

} // namespace

TEST_F(MetricSheets, TheInfoSheetOfMissedShowsTheFallingLineInTheBadColourAndWinRateTheRisingOne)
{
    L10n::setLang(QStringLiteral("en"));
    PaletteFlag::setLight(true);
    hub_widgets::showMetricExplanationDialog(window(420), HubMetric::missed);
    settle();
    auto *sheet = m_window->findChild<MetricInfoSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->senseIcon(), QStringLiteral("trending_down_rounded"));
    EXPECT_EQ(sheet->senseColor(), Hub::bad());
    // The sense is checked through the accessors and again through the child widgets, so a sheet
    // that computes the right value but displays another one fails.
    auto *sense = sheet->findChild<TextLabel *>(QStringLiteral("metric_sense"));
    ASSERT_NE(sense, nullptr);
    EXPECT_EQ(sense->text(), QStringLiteral("Lower values indicate better performance."));
    EXPECT_EQ(sheet->findChild<GlyphIcon *>(QStringLiteral("metric_sense_icon"))->name(),
              QStringLiteral("trending_down_rounded"));
    const QStringList shown = texts(sheet);
    EXPECT_TRUE(shown.contains(QStringLiteral("Missed Attacks")));
    EXPECT_TRUE(shown.contains(QStringLiteral("What it means")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Assigned possible attacks − Attacks actually performed")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Got it")));

    // Built without a window, since only values derived from higherIsBetter are read. The flag
    // comes from the metric itself, which tests its direction along with the sheet's mapping.
    MetricInfoSheet win({.title = {}, .higherIsBetter = HubMetric(HubMetric::winRate).higherIsBetter()});
    EXPECT_EQ(win.senseIcon(), QStringLiteral("trending_up_rounded"));
    EXPECT_EQ(win.senseColor(), Hub::good());
    EXPECT_EQ(win.senseText(), QStringLiteral("Higher values indicate better performance."));
}

TEST_F(MetricSheets, TheGuideListsSevenPlayerAndNineClanCardsInSetOrder)
{
    MetricsGuide player(false, false);
    // Compared with the player list, the clan list below drops duration and adds winRate, failRate
    // and safetyFloor: 7 - 1 + 3 = 9.
    EXPECT_EQ(player.metrics(), (QList<HubMetric>{HubMetric::hitRate, HubMetric::destruction, HubMetric::stars,
                                                  HubMetric::wars, HubMetric::missed, HubMetric::duration,
                                                  HubMetric::defense}));
    ASSERT_EQ(player.cards().size(), 7);
    MetricsGuide clan(true, true);
    EXPECT_EQ(clan.metrics(), (QList<HubMetric>{HubMetric::hitRate, HubMetric::destruction, HubMetric::stars,
                                                HubMetric::wars, HubMetric::winRate, HubMetric::missed,
                                                HubMetric::failRate, HubMetric::safetyFloor, HubMetric::defense}));
    // Asserted rather than expected, because the loop below indexes nine cards and would read past
    // the end of a shorter list.
    ASSERT_EQ(clan.cards().size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(clan.cards()[i]->objectName(),
                  QStringLiteral("metric_card_") + QString::number(clan.metrics()[i].index()));
    EXPECT_FALSE(texts(&clan).contains(HubMetric(HubMetric::tripleRate).label())) << "no triple-rate entry";
}

TEST_F(MetricSheets, TheGuideFloatsFromSixHundredPixelsAtMostSixHundredFortyWide)
{
    hub_widgets::showAllMetricsGuide(window(1000), true);
    settle();
    auto *floating = m_window->findChild<MetricsGuide *>();
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(floating->isFloating());
    for (QWidget *card : floating->cards())
        EXPECT_LE(card->width(), MetricsGuide::kMaxWidth);

    // Replacing the window destroys the first guide, so `floating` must not be used from here on
    // and the search below can only find the new one.
    hub_widgets::showAllMetricsGuide(window(420), false);
    settle();
    auto *docked = m_window->findChild<MetricsGuide *>();
    ASSERT_NE(docked, nullptr);
    EXPECT_FALSE(docked->isFloating());
    EXPECT_GE(docked->width(), 400) << "docked, it spans the width";
}

TEST_F(MetricSheets, SpanishTextsInBothSheetsIncludingTheMetricsOwn)
{
    L10n::setLang(QStringLiteral("es"));
    MetricsGuide guide(false, false);
    const QStringList g = texts(&guide);
    EXPECT_TRUE(g.contains(QStringLiteral("Guía de Métricas")));
    EXPECT_TRUE(g.contains(QStringLiteral("Explicación detallada de cada métrica")));
    EXPECT_TRUE(g.contains(QStringLiteral("Duración media")));
    EXPECT_TRUE(g.contains(QStringLiteral("Tiempo de ejecución")));
    hub_widgets::showMetricExplanationDialog(window(420), HubMetric::defense);
    settle();
    auto *sheet = m_window->findChild<MetricInfoSheet *>();
    ASSERT_NE(sheet, nullptr);
    const QStringList s = texts(sheet);
    EXPECT_TRUE(s.contains(QStringLiteral("Defensas")));
    EXPECT_TRUE(s.contains(QStringLiteral("Qué significa")));
    EXPECT_TRUE(s.contains(QStringLiteral("Fórmula de cálculo")));
    EXPECT_TRUE(s.contains(QStringLiteral("Valores más bajos indican mejor rendimiento.")));
    EXPECT_TRUE(s.contains(QStringLiteral("Entendido")));
    // Closed before the window goes, so that the sheet's task ends.
    closeHubSheet(sheet);
    settle();
}

TEST_F(MetricSheets, TheDockedInfoSheetOpensTallEnoughToShowItsButtonWithoutScrolling)
{
    // Every metric in every language, in a phone-sized window: the sheet shows all its content.
    for (const char *lang : {"pt", "en", "es"}) {
        L10n::setLang(QString::fromLatin1(lang));
        for (HubMetric metric : HubMetric::all()) {
            // The same assertions run for each pair of language and metric, so the trace names the
            // pair that failed.
            SCOPED_TRACE(std::string(lang) + " metric " + std::to_string(metric.index()));
            hub_widgets::showMetricExplanationDialog(window(360, 720), metric);
            settle();
            auto *sheet = m_window->findChild<MetricInfoSheet *>();
            ASSERT_NE(sheet, nullptr);
            // The sheet is the scroll area's content: its parent is the viewport, whose parent is
            // the scroll area. If that nesting changes, the cast gives null and the assertion
            // stops the test.
            auto *scroll = qobject_cast<QScrollArea *>(sheet->parentWidget()->parentWidget());
            ASSERT_NE(scroll, nullptr);
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "nothing left to scroll";
            auto *gotIt = sheet->findChild<QWidget *>(QStringLiteral("metric_got_it"));
            ASSERT_NE(gotIt, nullptr);
            // The button's corner is mapped into window coordinates, as its own geometry is
            // relative to its parent and could not be compared with the window's rectangle.
            const QRect button(gotIt->mapTo(m_window.get(), QPoint(0, 0)), gotIt->size());
            EXPECT_TRUE(m_window->rect().contains(button)) << "the button lies inside the window";
            EXPECT_EQ(button.height(), 46);
            // The button answers a real click and closes the sheet.
            QPointer<MetricInfoSheet> guard(sheet);
            QTest::mouseClick(gotIt, Qt::LeftButton, {}, gotIt->rect().center());
            settle();
            // No event loop is running, so processEvents() in settle() leaves deferred deletions
            // pending. They are sent explicitly before the pointer is expected to be null.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(guard.isNull());
        }
    }
}

TEST_F(MetricSheets, AnInfoSheetTallerThanItsCapScrollsWithinEightyEightPercentOfTheWindow)
{
    L10n::setLang(QStringLiteral("en"));
    const QString longText = QStringLiteral("A long explanation of the metric. ").repeated(40);
    hub_widgets::showMetricInfoSheet(window(360, 500), QStringLiteral("Title"), QStringLiteral("Subtitle"), longText,
                                     QStringLiteral("a ÷ b"), QStringLiteral("star"), Hub::accent(), true);
    settle();
    auto *sheet = m_window->findChild<MetricInfoSheet *>();
    ASSERT_NE(sheet, nullptr);
    auto *scroll = qobject_cast<QScrollArea *>(sheet->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    // The cast drops any fraction. 500 * 0.88 gives 440, which leaves 60 pixels of the window
    // outside the sheet's area.
    EXPECT_EQ(scroll->height(), int(500 * 0.88));
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    closeHubSheet(sheet);
    settle();
}

} // namespace metric_sheets_test
