#include "core/l10n.h"
#include "data/repositories/stats_repository.h"
#include "ui/design/animation.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/overlay_host.h"
#include "ui/schedule/esports_schedule_screen.h"
#include "ui/shell/streams_screen.h"
#include "ui/sheets/upcoming_match_streams.h"
#include "ui/widgets/text_label.h"

#include "support/overlay_window.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <QPointer>
#include <QTest>

#include <memory>
#include <vector>

namespace streams_screen_test {

namespace {

// The streams page pushed over a shown window of the given width, the way the shell opens it.
class StreamsScreenTest : public ::testing::Test, protected testsupport::OverlayWindow {
protected:
    void SetUp() override
    {
        AnimationDriver::setManualTimeForTesting(true);
        m_previousLang = L10n::lang();
    }
    void TearDown() override
    {
        pushes.clear();
        window.reset();
        QCoreApplication::processEvents();
        L10n::setLang(m_previousLang);
        AnimationDriver::setManualTimeForTesting(false);
    }

    StreamsScreen *open(int width, int height = 720)
    {
        showWindow({width, height});
        pushes.push_back(HubPage::push(content, [this] {
            return new StreamsScreen(
                repository,
                [this](SearchHit a, SearchHit b) {
                    compared.append({a, b});
                },
                [this](QString team) { teams.append(team); });
        }));
        settle();
        return window->findChild<StreamsScreen *>();
    }
    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            AnimationDriver::advanceForTesting(200);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    StatsRepository repository;
    std::vector<QCoro::Task<QVariant>> pushes;
    QList<QPair<SearchHit, SearchHit>> compared;
    QStringList teams;

private:
    QString m_previousLang;
};

TEST_F(StreamsScreenTest, ContentWidensFrom960To1280AtAWindowWidthOfExactly1100)
{
    struct Case {
        int window;
        qreal maxWidth;
    };
    for (const Case c : {Case{1099, 960}, Case{1100, 1280}, Case{1400, 1280}, Case{360, 960}}) {
        SCOPED_TRACE(c.window);
        StreamsScreen *page = open(c.window);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->maxWidth(), c.maxWidth);
        EXPECT_LE(page->body()->width(), int(c.maxWidth));
        if (c.window == 1099) {
            EXPECT_EQ(page->body()->width(), 960);
        }
        if (c.window == 1400) {
            EXPECT_EQ(page->body()->width(), 1280);
        }
    }
}

TEST_F(StreamsScreenTest, FollowsTheWindowWhenItIsResizedAcrossTheThreshold)
{
    StreamsScreen *page = open(1099);
    ASSERT_NE(page, nullptr);
    window->resize(1100, 720);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->maxWidth(), 1280);
    window->resize(1099, 720);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->maxWidth(), 960);
    EXPECT_EQ(page->body()->width(), 960);
}

TEST_F(StreamsScreenTest, TheScheduleFillsTheBodyAndGetsABottomInsetOfAtLeastSixteen)
{
    EXPECT_EQ(StreamsScreen::bottomInsetFor(0), 16);
    EXPECT_EQ(StreamsScreen::bottomInsetFor(10), 16);
    EXPECT_EQ(StreamsScreen::bottomInsetFor(34), 34);

    StreamsScreen *page = open(420);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->bottomInset(), 16);
    auto *schedule = qobject_cast<EsportsScheduleScreen *>(page->scheduleArea());
    ASSERT_NE(schedule, nullptr);
    EXPECT_TRUE(schedule->isVisible());
    EXPECT_EQ(schedule->width(), page->body()->width());
    EXPECT_EQ(schedule->geometry().bottom(), page->body()->height() - 1);
}

TEST_F(StreamsScreenTest, TheBarHoldsTheDataSourceButton)
{
    StreamsScreen *page = open(420);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->findChild<CompetitiveTarvokInfoButton *>(), nullptr);
    EXPECT_FALSE(page->body()->isAncestorOf(page->findChild<CompetitiveTarvokInfoButton *>()));
}

TEST_F(StreamsScreenTest, IsTitledInTheLanguageInForce)
{
    struct Case {
        const char *lang;
        const char *title;
    };
    for (const Case c : {Case{"pt", "Transmissões"}, Case{"en", "Streams"}, Case{"es", "Transmisiones"}}) {
        L10n::setLang(QString::fromLatin1(c.lang));
        StreamsScreen *page = open(420);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->title(), QString::fromUtf8(c.title));
    }
}

TEST_F(StreamsScreenTest, CloseActionAndEscPopThePage)
{
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "esc" : "close action");
        QPointer<StreamsScreen> page = open(420);
        ASSERT_FALSE(page.isNull());
        if (byEsc)
            QTest::keyClick(host->topLayer(), Qt::Key_Escape);
        else
            page->closePage();
        settle();
        EXPECT_TRUE(page.isNull());
        EXPECT_EQ(host->topLayer(), nullptr);
        EXPECT_TRUE(pushes.back().isReady());
    }
}

} // namespace

} // namespace streams_screen_test
