// The community screen against the sample service: the podium and rows, the season toggle's
// requests, the not-ready and error states, copying a tag, the army pages, the medal and the
// pushed page.

#include "core/app_config.h"
#include "core/json/json_document.h"
#include "core/l10n.h"
#include "data/repositories/stats_repository.h"
#include "services/community/community_rules.h"
#include "ui/community/community_chrome.h"
#include "ui/community/community_controls.h"
#include "ui/community/community_screen.h"
#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/design/motion.h"
#include "ui/hub/hub_segmented.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "ui/ranked/rank_widgets.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/text_label.h"

#include "support/overlay_window.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTest>

namespace community_screen_test {

namespace {

// Runs the real screen in an overlay window against the local sample service, with real time and
// real requests. A test opens the screen, waits in settled() until loading is over, then clicks or
// types and reads the result from the screen's state, its visible widgets or the service's request
// log. Expected texts mostly come from community_rules applied to the same scope, so the sample
// data can change without breaking them. The fixture owns the window and the repository, and the
// screen lives in the window and uses the repository.
class CommunityScreenTest : public ::testing::Test, protected testsupport::OverlayWindow {
protected:
    void SetUp() override
    {
        m_lang = L10n::lang();
        m_base = AppConfig::apiBaseUrl();
        // The address is changed before the repository exists, so that its requests go to the
        // sample service. The reset gives each test a fresh service.
        AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
        testsupport::resetService();
        motion::setReducedOverride(true); // entrances in place at once
        repository = std::make_unique<StatsRepository>();
    }
    void TearDown() override
    {
        // The window goes first because its screens were given a reference to the repository.
        // Widgets waiting in deleteLater are then deleted here, since without this turn they could
        // live on into the next test.
        window.reset();
        repository.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        motion::setReducedOverride(std::nullopt);
        AppConfig::setApiBaseUrl(m_base);
        L10n::setLang(m_lang);
    }

    // The returned pointer is not owned: the screen goes with the window and must not be used
    // after window.reset().
    CommunityScreen *open(QSize size, CommunityScreen::Options options = {})
    {
        showWindow(size);
        screen = new CommunityScreen(*repository, std::move(options), content);
        screen->setGeometry(content->rect());
        screen->show();
        return screen;
    }
    // False means the screen was still loading after 10 seconds. A state that is not loading
    // passes at once, so the action that starts a request has to come before this call.
    bool settled()
    {
        const bool done =
            QTest::qWaitFor([this] { return screen->state().phase() != CommunityScreenState::Phase::loading; }, 10000);
        // Widgets added to shown layouts show on the next turn of the loop.
        QCoreApplication::processEvents();
        return done;
    }
    // Counts the requests whose whole query is this season, so a request with further parameters
    // would not be counted.
    static int statsRequests(const QString &season)
    {
        int n = 0;
        for (const auto &r : testsupport::requestLog())
            n += r.path == QLatin1String("/api/community/stats") && r.query == QStringLiteral("season=") + season;
        return n;
    }
    // Pages built earlier stay in the tree while hidden, so findChildren alone would return them
    // too. Visibility is asked relative to the window, which makes it hold whether or not the
    // window itself is on screen.
    template <typename T>
    QList<T *> shown(const QString &name = {}) const
    {
        QList<T *> out;
        for (T *w : screen->findChildren<T *>(name)) {
            if (w->isVisibleTo(window.get()))
                out.append(w);
        }
        return out;
    }
    // The whole text has to match; a label that merely contains it does not count.
    bool showsText(const QString &text) const
    {
        for (TextLabel *l : shown<TextLabel>()) {
            if (l->text() == text)
                return true;
        }
        return false;
    }

    std::unique_ptr<StatsRepository> repository;
    CommunityScreen *screen = nullptr;

private:
    QString m_lang;
    QString m_base;
};

TEST_F(CommunityScreenTest, TheCompetitivePageShowsThePodiumSecondFirstThirdAndRowsFromTheFourth)
{
    L10n::setLang(QStringLiteral("pt"));
    open({1000, 800});
    ASSERT_TRUE(settled());
    ASSERT_EQ(screen->state().phase(), CommunityScreenState::Phase::data);
    QCoreApplication::processEvents();
    QWidget *page = screen->currentPage();
    ASSERT_NE(page, nullptr);
    auto *first = page->findChild<QWidget *>(QStringLiteral("community_podium_1"));
    auto *second = page->findChild<QWidget *>(QStringLiteral("community_podium_2"));
    auto *third = page->findChild<QWidget *>(QStringLiteral("community_podium_3"));
    ASSERT_TRUE(first && second && third);
    // Global positions are compared because x() is relative to the parent, and the cards need not
    // share one.
    const auto x = [](QWidget *w) { return w->mapToGlobal(QPoint(0, 0)).x(); };
    EXPECT_LT(x(second), x(first));
    EXPECT_LT(x(first), x(third));

    const CommunityScope *scope = screen->state().shownScope();
    ASSERT_NE(scope, nullptr);
    const community_rules::Ranking clans = community_rules::competitiveRanking(*scope, 0);
    // The first three entries stand on the podium, so ten clans would give seven rows.
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("community_row")).size(), clans.entries.size() - 3);
    // The fourth clan's figure in Portuguese: two decimals after a comma.
    ASSERT_GE(clans.entries.size(), 4);
    EXPECT_TRUE(clans.entries[3].value.contains(QLatin1Char(',')));
    EXPECT_TRUE(showsText(clans.entries[3].value));
    EXPECT_TRUE(showsText(QStringLiteral("Melhores clãs")));
    // The body is 940 wide in a 1000-px window.
    EXPECT_EQ(screen->body()->width(), 940);
}

TEST_F(CommunityScreenTest, PreviousAsksOnceAndGoingBackWithinTheMemoAsksNothing)
{
    L10n::setLang(QStringLiteral("en"));
    open({1000, 800});
    ASSERT_TRUE(settled());
    EXPECT_EQ(statsRequests(QStringLiteral("current")), 1);
    CommunitySeasonToggle *toggle = screen->seasonToggle();
    ASSERT_NE(toggle, nullptr);
    // The toggle is one widget that holds both halves, so the click has to aim at the middle of
    // one of them; true is the previous season.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(true).center().toPoint());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(screen->state().previous());
    EXPECT_EQ(statsRequests(QStringLiteral("previous")), 1);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(false).center().toPoint());
    ASSERT_TRUE(settled());
    EXPECT_FALSE(screen->state().previous());
    // Going back is answered from what is already held: the count of current requests is still the
    // one made on opening.
    EXPECT_EQ(statsRequests(QStringLiteral("current")), 1);
    EXPECT_EQ(statsRequests(QStringLiteral("previous")), 1);
    EXPECT_TRUE(showsText(QStringLiteral("Best clans")));
}

TEST_F(CommunityScreenTest, NotFoundIsStillBeingComputedAndAServerErrorOffersARetry)
{
    L10n::setLang(QStringLiteral("en"));
    // The scenario has to be in place before the screen opens, because opening sends the request.
    testsupport::addScenario({{"path", "/api/community/stats"}, {"status", 404}});
    open({1000, 800});
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen->state().phase(), CommunityScreenState::Phase::notReady);
    EXPECT_TRUE(showsText(QStringLiteral("Rankings are still being computed")));

    // A scenario answers a single request: the retry gets this 500, and the click further down
    // gets normal data although nothing was removed.
    testsupport::addScenario({{"path", "/api/community/stats"}, {"status", 500}, {"message", "Falha no servidor"}});
    screen->state().retry();
    ASSERT_TRUE(settled());
    ASSERT_EQ(screen->state().phase(), CommunityScreenState::Phase::error);
    EXPECT_TRUE(showsText(QStringLiteral("Could not load the rankings.")));
    EXPECT_TRUE(showsText(QStringLiteral("Falha no servidor")));
    const QList<QWidget *> retry = shown<QWidget>(QStringLiteral("community_retry"));
    ASSERT_EQ(retry.size(), 1);
    // The log already holds the two failed requests, so the click is measured against this count
    // and not against a fixed number.
    const int before = statsRequests(QStringLiteral("current"));
    QTest::mouseClick(retry.first(), Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_EQ(statsRequests(QStringLiteral("current")), before + 1);
    EXPECT_EQ(screen->state().phase(), CommunityScreenState::Phase::data);
}

TEST_F(CommunityScreenTest, ALongPressOnARowCopiesItsTagAndSaysSo)
{
    L10n::setLang(QStringLiteral("en"));
    open({1000, 800});
    ASSERT_TRUE(settled());
    QCoreApplication::processEvents();
    const QList<QWidget *> rows = screen->currentPage()->findChildren<QWidget *>(QStringLiteral("community_row"));
    ASSERT_FALSE(rows.isEmpty());
    // The podium takes entries 0 to 2, so the first row is entry 3.
    const community_rules::RankEntry entry =
        community_rules::competitiveRanking(*screen->state().shownScope(), 0).entries[3];
    QWidget *row = rows.first();
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(20, 10));
    // No manual clock here: the hold lasts in real time, with 150 ms to spare, and the wait keeps
    // the event loop running so that the timer can fire.
    QTest::qWait(CommunityPressable::kLongPressMs + 150);
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), entry.tag);
    ASSERT_NE(host->currentSnack(), nullptr);
    EXPECT_EQ(host->currentSnack()->text(), QStringLiteral("Tag ") + entry.tag + QStringLiteral(" copied."));
}

TEST_F(CommunityScreenTest, ATapOnARowOpensTheProfileAndAPushedPageClosesFirst)
{
    L10n::setLang(QStringLiteral("en"));
    showWindow({1000, 800});
    QList<QPair<QString, bool>> opened;
    CommunityScreen::Options options;
    options.onOpenProfile = [&](const QString &tag, bool isClan, const std::optional<QString> &) {
        opened.append({tag, isClan});
    };
    // The static open() pushes the page over the content and is not used for a pointer, so the
    // screen is looked up in the window once it is there.
    CommunityScreen::open(content, *repository, options);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->findChild<CommunityScreen *>() != nullptr; }, 2000));
    screen = window->findChild<CommunityScreen *>();
    EXPECT_FALSE(screen->embedded());
    EXPECT_NE(screen->backButton(), nullptr);
    ASSERT_TRUE(settled());
    QCoreApplication::processEvents();
    // Becomes null when the page is destroyed, which is how closing is seen. The fixture's plain
    // pointer would be left dangling.
    const QPointer<CommunityScreen> page(screen);
    QWidget *row = screen->currentPage()->findChildren<QWidget *>(QStringLiteral("community_row")).value(0);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 10));
    // The callback has to run within the click itself, as nothing is waited for in between. The
    // page may take up to three seconds to go.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().second); // a clan
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }, 3000));
}

TEST_F(CommunityScreenTest, EscapeClosesAPushedPage)
{
    showWindow({1000, 800});
    CommunityScreen::open(content, *repository, {});
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->findChild<CommunityScreen *>() != nullptr; }, 2000));
    const QPointer<CommunityScreen> page(window->findChild<CommunityScreen *>());
    // Sent without waiting for the load, so a page that is still loading has to close as well.
    QTest::keyClick(page.data(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }, 3000));
}

TEST_F(CommunityScreenTest, LegendArmyPagesGroupFamiliesAndAnUnparsableCodeCannotOpen)
{
    L10n::setLang(QStringLiteral("en"));
    open({1000, 800});
    ASSERT_TRUE(settled());
    HubSegmented *scopes = screen->scopeSelector();
    QTest::mouseClick(scopes->segment(1), Qt::LeftButton);
    EXPECT_EQ(screen->state().scope(), QStringLiteral("ranked:legend1"));
    CommunityTabBar *tabs = screen->tabBar();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->labels(), community_rules::pageLabels(true));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center().toPoint());
    EXPECT_EQ(screen->state().page(), 1);
    QCoreApplication::processEvents();
    // Kept for the end of the test, which checks that the same widget returns.
    QWidget *legendOne = screen->content();
    const QList<rank_widgets::ArmyRankCard *> cards = screen->currentPage()->findChildren<rank_widgets::ArmyRankCard *>();
    const community_rules::ArmyRanking ranking = community_rules::armyRanking(*screen->state().shownScope(), 1);
    ASSERT_EQ(cards.size(), ranking.groups.size());
    EXPECT_LT(ranking.groups.size(), screen->state().shownScope()->armiesMostUsed.size()); // variations folded
    bool sawBroken = false;
    for (rank_widgets::ArmyRankCard *card : cards) {
        if (card->fields().title == QLatin1String("Queen Walk")) {
            sawBroken = true;
            // The sample army of this title has a code that does not parse, so its card has
            // nothing to unfold.
            EXPECT_EQ(card->details(), nullptr);
        }
    }
    // Without this the loop would also pass if the sample held no such army.
    EXPECT_TRUE(sawBroken);
    // Back to competitive: its page 0, then Legend III: the Legend page again.
    QTest::mouseClick(scopes->segment(0), Qt::LeftButton);
    // The competitive scope and the legends remember their page separately: this one is still on
    // 0, while Legend III opens on the 1 chosen in Legend I.
    EXPECT_EQ(screen->state().page(), 0);
    QTest::mouseClick(scopes->segment(3), Qt::LeftButton);
    EXPECT_EQ(screen->state().page(), 1);
    EXPECT_EQ(screen->tabBar()->labels(), community_rules::pageLabels(true));
    // Back on Legend I, its pages are the ones built before.
    QTest::mouseClick(scopes->segment(1), Qt::LeftButton);
    // Comparing the pointer shows that the pages were kept and not built again with equal
    // contents.
    EXPECT_EQ(screen->content(), legendOne);
    EXPECT_TRUE(legendOne->isVisibleTo(screen));
}

TEST_F(CommunityScreenTest, AMedalShowsItsRankingAndOpensIt)
{
    L10n::setLang(QStringLiteral("en"));
    // Asked from the service directly, so the expected medal is the one it really serves. A reply
    // that cannot be parsed gives empty highlights, and the check on the tag below then fails.
    const CommunityHighlights highlights = [&] {
        const testsupport::ServiceReply reply = testsupport::sendToApi("GET", QStringLiteral("/community/highlights"));
        const auto doc = json::Document::parse(reply.body.toStdString());
        return doc ? CommunityHighlights::fromJson(doc->root()) : CommunityHighlights{};
    }();
    QString tag;
    CommunityBadge expected;
    // Takes the first player with a badge to show. Players whose badges are all from the previous
    // season are passed over, as the medal would stay empty for them.
    for (auto it = highlights.players.cbegin(); it != highlights.players.cend() && tag.isEmpty(); ++it) {
        const QList<CommunityBadge> badges = community_rules::shownBadges(highlights, it.key(), false);
        if (!badges.isEmpty()) {
            tag = it.key();
            expected = badges.first();
        }
    }
    ASSERT_FALSE(tag.isEmpty());
    showWindow({600, 300});
    std::optional<CommunityBadge> openedWith;
    auto *medal = new CommunityMedal(tag, false, *repository, [&](const CommunityBadge &b) { openedWith = b; }, 20,
                                     content);
    // The button appears only once the highlights have arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return medal->button() != nullptr; }, 5000));
    EXPECT_EQ(medal->button()->toolTip(), community_rules::medalTooltip(expected));
    QTest::mouseClick(medal->button(), Qt::LeftButton);
    ASSERT_TRUE(openedWith);
    EXPECT_EQ(*openedWith, expected);

    // A tag without a medal takes no room.
    auto *none = new CommunityMedal(QStringLiteral("#NOMEDAL"), false, *repository, {}, 20, content);
    // Nothing announces that a tag has no medal, so the test gives the widget a fixed time in
    // which a button could still appear.
    QTest::qWait(200);
    EXPECT_EQ(none->button(), nullptr);
    EXPECT_FALSE(none->isVisible());
}

TEST_F(CommunityScreenTest, AShortLandscapeWindowTakesTheCompactBand)
{
    L10n::setLang(QStringLiteral("en"));
    open({1000, 400});
    // Checked before the data arrives, since the band depends on the window's size alone.
    EXPECT_TRUE(screen->compact());
    ASSERT_NE(screen->refreshButton(), nullptr);
    EXPECT_NE(screen->titleLabel(), nullptr);
    window->resize(1000, 800);
    // Content and screen are given their new size by hand, from the outside in, each taking the
    // rectangle of the one around it.
    content->setGeometry(window->rect());
    screen->setGeometry(content->rect());
    QCoreApplication::processEvents();
    // The width is still 1000, so it is the height, 400 against 800, that decides.
    EXPECT_FALSE(screen->compact());
    // Lets the running request end before the fixture takes the window and the repository apart.
    ASSERT_TRUE(settled());
}


TEST_F(CommunityScreenTest, TheToggleAndTheTabsAnswerTheKeyboard)
{
    L10n::setLang(QStringLiteral("en"));
    open({1000, 800});
    ASSERT_TRUE(settled());
    CommunityTabBar *tabs = screen->tabBar();
    tabs->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(screen->state().page(), 1);
    // From page 1 the first key reaches page 2, the last one, and the second has nowhere to go:
    // the selection stops there and does not wrap to 0.
    QTest::keyClick(tabs, Qt::Key_Right);
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(screen->state().page(), 2);
    CommunitySeasonToggle *toggle = screen->seasonToggle();
    toggle->setFocus(Qt::TabFocusReason);
    // Right selects the previous season, and Space then switches to the other half, back to the
    // current one.
    QTest::keyClick(toggle, Qt::Key_Right);
    EXPECT_TRUE(screen->state().previous());
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(screen->state().previous());
    // The rows take focus from Tab and open with Return.
    ASSERT_TRUE(settled());
    QWidget *row = screen->currentPage()->findChildren<QWidget *>(QStringLiteral("community_row")).value(0);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->focusPolicy() & Qt::TabFocus);
}

// The competitive page and an opened army card of Legend I in both themes, the three languages,
// 500 and 1400 px wide: the page around the body is the theme's background (no unthemed area);
// with VELLORAN_SHOT_DIR set the pictures are written there for review.
TEST_F(CommunityScreenTest, PicturesInEveryThemeLanguageAndWidth)
{
    const QString dir = qEnvironmentVariable("VELLORAN_SHOT_DIR");
    for (const AppPalette *palette : {&AppPalette::light(), &AppPalette::dark()}) {
        // The override comes before the signal, so that whoever listens already reads the new
        // palette.
        AppPalette::setPaintOverride(palette);
        emit UiEvents::instance().paletteChanged();
        for (const char *lang : {"pt", "en", "es"}) {
            L10n::setLang(QString::fromLatin1(lang));
            for (const int width : {500, 1400}) {
                const QString name = QStringLiteral("%1_%2_%3").arg(palette->isLight ? "light" : "dark").arg(lang).arg(width);
                SCOPED_TRACE(name.toStdString());
                // Two themes, three languages and two widths make twelve rounds, each with a
                // window and screen of its own.
                open({width, 900});
                ASSERT_TRUE(settled());
                QImage competitive = screen->grab().toImage();
                // Four pixels in from the lower left corner lies beside the body, where only the
                // page's background should be painted.
                EXPECT_EQ(competitive.pixelColor(4, competitive.height() - 4), Hub::bg());
                // The state is set directly, because clicks and their positions are covered by
                // other tests and would vary with width and language.
                screen->state().selectScope(QStringLiteral("ranked:legend1"));
                screen->state().setPage(1);
                QCoreApplication::processEvents();
                auto cards = screen->currentPage()->findChildren<rank_widgets::ArmyRankCard *>();
                // Cards with an unparsable code have no details, so the first one that can open is
                // looked for.
                const auto opens = std::find_if(cards.begin(), cards.end(), [](auto *c) { return c->details(); });
                ASSERT_NE(opens, cards.end());
                (*opens)->toggle();
                // Three rounds of 120 ms let the opened card lay out and paint its details before
                // the picture is taken.
                for (int i = 0; i < 3; ++i) {
                    QTest::qWait(120);
                    QCoreApplication::processEvents();
                }
                const QImage armies = screen->grab().toImage();
                EXPECT_EQ(armies.pixelColor(4, armies.height() - 4), Hub::bg());
                if (!dir.isEmpty()) {
                    QDir().mkpath(dir);
                    competitive.save(QDir(dir).filePath(QStringLiteral("community_") + name + QStringLiteral(".png")));
                    armies.save(QDir(dir).filePath(QStringLiteral("community_armies_") + name + QStringLiteral(".png")));
                }
                // Destroys this round's screen before the next is opened; the screen pointer is
                // stale until open() sets it again.
                window.reset();
            }
        }
    }
    // The override is process-wide, so it is lifted and announced for the tests that follow.
    AppPalette::setPaintOverride(nullptr);
    emit UiEvents::instance().paletteChanged();
}

} // namespace

} // namespace community_screen_test
