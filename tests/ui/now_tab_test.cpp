// The Now tab against the sample service: a player whose clan is at war, other followed wars on the
// band, the sheet's sections in order in narrow and wide windows, the empty state, the band pager
// moved by a real mouse drag and wheel; pictures in both themes and the three languages.

#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/aligned_ticker.h"
#include "data/repositories/stats_repository.h"
#include "services/home_shell_state.h"
#include "services/now/now_tab_state.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"
#include "support/live_control.h"
#include "support/road_fixture.h"
#include "ui/band/band_fold.h"
#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/design/ui_events.h"
#include "ui/hub/ranked_slots.h"
#include "ui/widgets/text_label.h"
#include "ui/now/now_tab.h"
#include "ui/now/swipe_pager.h"
#include "ui/shell/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTest>

#include <utility>

namespace now_tab_test {

namespace {

using testsupport::await;

// A fixed moment in UTC from which both the service and the application start, so the wars have
// the same states in each run.
const QDateTime kServiceAt(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC);

bool waitFor(const std::function<bool()> &done)
{
    return testsupport::spinUntil(done);
}

// Builds the short form of a war that the shell's followed list takes, from the live war the
// service returned.
LiveStripWar stripOf(const LiveWar &war)
{
    LiveStripWar s;
    s.clanTag = war.clan.tag;
    s.opponentTag = war.opponent.tag;
    s.clanName = war.clan.name;
    s.opponentName = war.opponent.name;
    s.stars = war.clan.stars;
    s.opponentStars = war.opponent.stars;
    s.inWar = war.state == QLatin1String("inWar");
    // A running war counts down to its end, any other to its start. A missing time becomes an
    // invalid QDateTime.
    s.date = (s.inWar ? war.endTime : war.startTime).value_or(QDateTime());
    return s;
}

// Sets up a shell state on the sample service with a clan that is in its battle day, a player from
// that clan and up to three followed wars. The tests then open a NowTab on it, either empty with
// open() or filled and loaded with openLoaded().
class NowTabTest : public testsupport::RoadFixture {
protected:
    NowTabTest() : RoadFixture(kServiceAt) {}

    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    FilterState filters{prefs};
    std::unique_ptr<StatsRepository> repo;
    std::unique_ptr<HomeShellState> shell;
    std::unique_ptr<QWidget> window;
    NowTab *tab = nullptr;
    testsupport::LiveControlState service;
    QString clanAtWar;
    QString player;
    QList<LiveStripWar> followed;
    ranked_slots::Slots m_rankedSlots;

    void SetUp() override
    {
        // Runs first because the states and the loads below use what the base fixture provides.
        RoadFixture::SetUp();
        // Without the ranked cards, whichever test before installed the app's slots.
        m_rankedSlots = std::exchange(ranked_slots::current(), ranked_slots::Slots{});
        // The tickers are shared instances. They are dropped before and after each test so that
        // none keeps running on another test's clock.
        AlignedTicker::resetInstancesForTests();
        motion::setReducedOverride(false);
        AnimationDriver::setManualTimeForTesting(true);
        repo = std::make_unique<StatsRepository>();
        // The service's first clan is at war at its start; its war moved an hour into the battle day.
        service = testsupport::setLiveClock(kServiceAt);
        // Three clans are needed: the player's own and two more, so that the band can have several
        // cards.
        ASSERT_GE(service.clans.size(), 3);
        clanAtWar = service.clans.first();
        std::optional<LiveWar> war = await(repo->getLiveWar(clanAtWar, true));
        ASSERT_TRUE(war && war->startTime);
        // A war still in preparation is moved to one hour after its start. It has to be loaded
        // again afterwards, as the copy in hand still carries the old state.
        if (war->state != QLatin1String("inWar")) {
            moveTo(war->startTime->addSecs(3600));
            war = await(repo->getLiveWar(clanAtWar, true));
        }
        ASSERT_TRUE(war && war->state == QLatin1String("inWar") && !war->clan.members.isEmpty());
        player = war->clan.members.first().tag;
        // The clan's own war is always the first followed one. The tests rely on followed[0] being
        // the player's war.
        followed.append(stripOf(*war));
        // Looks for wars of other clans until there are three followed in all. Clans without a war
        // or with one that has ended are passed over.
        for (int i = 1; i < service.clans.size() && followed.size() < 3; ++i) {
            if (const std::optional<LiveWar> other = await(repo->getLiveWar(service.clans[i], true));
                other && other->state != QLatin1String("warEnded"))
                followed.append(stripOf(*other));
        }
        // The shell state works on these objects by reference, so they have to outlive it.
        // TearDown resets it before the repository for that reason.
        shell = std::make_unique<HomeShellState>(HomeShellDeps{players, clans, filters, *repo});
        shell->setMounted(true);
    }
    void TearDown() override
    {
        // The tab refers to the shell state, so the window goes first. Deferred deletions are sent
        // right after, while the state and the repository still exist.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ranked_slots::current() = m_rankedSlots;
        shell.reset();
        repo.reset();
        AppPalette::setPaintOverride(nullptr);
        AlignedTicker::resetInstancesForTests();
        AnimationDriver::setManualTimeForTesting(false);
        motion::setReducedOverride(std::nullopt);
        RoadFixture::TearDown();
    }

    // Moves the service's time and the application's clock together. With just one of them moved,
    // the war's state and the countdowns would disagree.
    void moveTo(const QDateTime &at)
    {
        testsupport::setLiveClock(at);
        clock.set(at);
    }

    void open(QSize size)
    {
        // Hosted as the app hosts it: the main window's black lies under every screen.
        auto host = std::make_unique<MainWindow>();
        tab = new NowTab(*shell);
        host->setContent(tab);
        window = std::move(host);
        window->resize(size);
        window->show();
        QApplication::processEvents();
    }

    // Opens the tab with everything in place: the player, clan and followed wars are set before it
    // is built, so its first load already sees them. After that load the tab is rebuilt at once
    // rather than at its own next chance.
    void openLoaded(QSize size)
    {
        players.add(player);
        players.select(tag_form::store(player));
        clans.add(clanAtWar);
        shell->setFollowedWars(followed);
        open(size);
        ASSERT_TRUE(waitFor([&] { return tab->state().loadsFinished() >= 1; }));
        tab->rebuildNow();
        settle();
    }

    // Half a second of animation in five steps, with events run after each. Tests call it twice
    // where a scroll or a fold may need longer.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            AnimationDriver::advanceForTesting(100);
            QApplication::processEvents();
        }
    }

    // Saves six pictures, three languages in two themes, under names such as narrow_pt_light.png.
    // They are for looking at: the only check is that saving worked. It ends in English with the
    // palette override removed and the tab rebuilt, so pointers to the tab's parts taken before
    // this call must be fetched again.
    void shoot(const QString &name)
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("velloran-now"));
        QDir().mkpath(dir);
        for (const char *lang : {"pt", "en", "es"}) {
            L10n::setLang(QString::fromLatin1(lang));
            for (bool light : {true, false}) {
                AppPalette::setPaintOverride(light ? &AppPalette::light() : &AppPalette::dark());
                tab->rebuildNow();
                settle();
                const QString file = QStringLiteral("%1/%2_%3_%4.png")
                                         .arg(dir, name, QString::fromLatin1(lang),
                                              light ? QStringLiteral("light") : QStringLiteral("dark"));
                EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
            }
        }
        AppPalette::setPaintOverride(nullptr);
        L10n::setLang(QStringLiteral("en"));
        tab->rebuildNow();
        settle();
    }
};

} // namespace

TEST_F(NowTabTest, ANarrowWindowShowsTheWarsOnTheBandAndTheSectionsInOrder)
{
    openLoaded({420, 900});
    const NowTabState &s = tab->state();
    EXPECT_EQ(s.clanTag(), clanAtWar);
    ASSERT_TRUE(s.liveWar());
    EXPECT_TRUE(s.pushSubscribed());

    // The band: the player's war first, then the other followed wars, not the clan's own again.
    SwipePager *band = tab->bandPager();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->perView(), 1);
    // The player's war takes the place of the first followed one. With three followed wars that
    // makes one card of its own and two others.
    EXPECT_EQ(band->shownCount(), followed.size());
    EXPECT_NE(band->itemChild(QStringLiteral("my-war")), nullptr);
    EXPECT_EQ(band->itemChild(QStringLiteral("war|") + clanAtWar), nullptr);
    EXPECT_NE(band->itemChild(QStringLiteral("war|") + followed[1].clanTag), nullptr);

    // The two decks depend on what the service's statistics give, so they are expected exactly
    // when the same rules find entries for them. The player's deck stands between the agenda and
    // the news, the other one with its header after the news.
    QStringList expected{QStringLiteral("header-you-might-like"), QStringLiteral("now-agenda")};
    if (!now_rules::myTops(s.tops()).isEmpty())
        expected.append(QStringLiteral("now-deck-mine"));
    expected.append(QStringLiteral("now-news"));
    if (!now_rules::otherTops(s.tops()).isEmpty())
        expected << QStringLiteral("header-a-little-more") << QStringLiteral("now-deck-others");
    EXPECT_EQ(tab->sheetOrder(), expected);
    EXPECT_TRUE(s.tops().mainTop); // the service has community statistics
    shoot(QStringLiteral("narrow"));
    // The band opened: the cards' full bodies.
    tab->fold()->foldTo(false);
    settle();
    settle();
    // Relies on the folder that shoot() made just before. save() does not create folders.
    EXPECT_TRUE(window->grab().save(QDir::temp().filePath(QStringLiteral("velloran-now/narrow_open_en.png"))));

    // The pictures rebuilt the tab. The band pager follows a real mouse drag and a horizontal wheel.
    band = tab->bandPager();
    ASSERT_NE(band, nullptr);
    // Starts near the right edge to leave room for the 240 px to the left. In a band 420 px wide
    // the drag runs from x = 360 to x = 120.
    const QPoint start = band->mapTo(window.get(), QPoint(band->width() - 60, 20));
    // The events go to the native window instead of the pager, so they pass through Qt's normal
    // delivery and reach the card under the pointer first, as with a real mouse.
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, start);
    // Twelve moves of 20 px with short pauses, so the pager sees a gradual drag and not one jump.
    for (int dx = 20; dx <= 240; dx += 20)
        QTest::mouseMove(window->windowHandle(), start - QPoint(dx, 0), 5);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, start - QPoint(240, 0), 5);
    settle();
    settle();
    EXPECT_EQ(band->currentStop(), 1);
    // The pager must come to rest on the page, not merely report it. Half a pixel is allowed for
    // rounding.
    EXPECT_NEAR(band->offset(), band->step(), 0.5);

    // One wheel notch sideways is an angle delta of 120. A positive one leads back, from stop 1 to
    // stop 0.
    QWheelEvent back(QPointF(40, 40), band->mapToGlobal(QPointF(40, 40)), QPoint(), QPoint(120, 0), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(band, &back);
    settle();
    EXPECT_EQ(band->currentStop(), 0);
}

// A rebuild keeps the band on the card it showed: a newly followed war that sorts in front moves
// the page, not the card.
TEST_F(NowTabTest, TheBandStaysOnItsCardWhenANewlyFollowedWarSortsInFront)
{
    openLoaded({420, 900});
    SwipePager *band = tab->bandPager();
    ASSERT_NE(band, nullptr);
    // Stop 0 is the player's war, so three stops are needed for the card at stop 2 to be another
    // followed war.
    ASSERT_GE(band->stopCount(), 3);
    band->goTo(2);
    settle();
    settle();
    ASSERT_EQ(band->currentStop(), 2);
    const QString shown = band->keyAtStop(2);
    ASSERT_TRUE(shown.startsWith(QStringLiteral("war|")));

    // A copy of an existing war under a new tag. Placed at index 1 of the list, right after the
    // player's war, it pushes the remaining cards back by one.
    LiveStripWar newcomer = followed[1];
    newcomer.clanTag = QStringLiteral("#QQQQ");
    newcomer.clanName = QStringLiteral("Newcomer");
    QList<LiveStripWar> wars = followed;
    wars.insert(1, newcomer);
    shell->setFollowedWars(wars);
    tab->rebuildNow();
    settle();
    settle();
    // The rebuild may have replaced the pager, so it is asked for again before use.
    band = tab->bandPager();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->stopOfKey(QStringLiteral("war|#QQQQ")), 1) << "the newcomer sorts in front";
    EXPECT_EQ(band->keyAtStop(band->currentStop()), shown);
    // The card shown was at stop 2. The newcomer now has stop 1 and the first followed war stop 2,
    // which leaves stop 3 for the same card.
    EXPECT_EQ(band->currentStop(), 3);
    // The page number alone could be right while the view had not moved. Beyond two steps the band
    // has really scrolled.
    EXPECT_GT(band->offset(), 2 * band->step()) << "scrolled to it";
}

// The community cards' titles, metrics and values are made with the rankings; a language change
// makes them again at once, without a reload.
TEST_F(NowTabTest, TheCommunityCardsFollowALanguageChangeAtOnce)
{
    L10n::setLang(QStringLiteral("es"));
    openLoaded({420, 900});
    ASSERT_TRUE(tab->state().tops().mainTop);
    // Collects the texts of all labels on the community cards, joined by bars. The cards are
    // looked up on each call, so it also works after they have been made anew.
    const auto communityTexts = [this] {
        QStringList out;
        for (QWidget *card : tab->findChildren<QWidget *>(QStringLiteral("now-community"))) {
            for (TextLabel *label : card->findChildren<TextLabel *>())
                out.append(label->text());
        }
        return out.join(QLatin1Char('|'));
    };
    EXPECT_TRUE(communityTexts().contains(QStringLiteral("clanes competitivos"))) << communityTexts().toStdString();
    // Counted before the language changes. The same number at the end shows that the texts came
    // from data already loaded.
    const int requests = testsupport::requestsTo(QStringLiteral("/api/community/stats"));

    // Each case names a text that must appear and a word of the previous language that must be
    // gone: "clanes" after Spanish, then "competitive" after English. The Portuguese title
    // contains "competitivos", which does not match that word.
    struct Case {
        const char *lang;
        const char *title;
        const char *other;
    } cases[] = {{"en", "competitive clans", "clanes"}, {"pt", "clãs competitivos", "competitive"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        L10n::setLang(QString::fromLatin1(c.lang));
        // The test emits the signal itself, since the tab learns of the change through it. Running
        // events once is all the time it gets.
        emit UiEvents::instance().languageChanged();
        QApplication::processEvents();
        const QString texts = communityTexts();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.title))) << texts.toStdString();
        EXPECT_FALSE(texts.contains(QString::fromUtf8(c.other))) << texts.toStdString();
    }
    EXPECT_EQ(testsupport::requestsTo(QStringLiteral("/api/community/stats")), requests) << "nothing is loaded again";
    L10n::setLang(QStringLiteral("en"));
}

TEST_F(NowTabTest, AWideWindowPutsSeveralWarsInOneViewAndTheTilesInAMasonry)
{
    openLoaded({1300, 900});
    SwipePager *band = tab->bandPager();
    ASSERT_NE(band, nullptr);
    const int others = int(followed.size()) - 1;
    // At most three cards share a view. With three followed wars, others is 2 and min(3, 1 + 2)
    // gives 3, so all fit and a single stop remains.
    EXPECT_EQ(band->perView(), std::min(3, 1 + others));
    EXPECT_EQ(band->stopCount(), 1);
    const QStringList order = tab->sheetOrder();
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.first(), QStringLiteral("header-you-might-like"));
    EXPECT_TRUE(order.contains(QStringLiteral("now-agenda")));
    EXPECT_TRUE(order.contains(QStringLiteral("now-news")));
    // Only the order of the agenda and the news is checked here, because the sections between and
    // after them depend on the statistics.
    EXPECT_LT(order.indexOf(QStringLiteral("now-agenda")), order.indexOf(QStringLiteral("now-news")));
    shoot(QStringLiteral("wide"));

    // The band does not move here: a real drag across the player's war card is still no tap, and
    // a plain click opens the war.
    band = tab->bandPager();
    ASSERT_NE(band, nullptr);
    QWidget *mine = band->itemChild(QStringLiteral("my-war"));
    ASSERT_NE(mine, nullptr);
    // A point near the right end of the card, 20 px from its top. The drag goes 200 px to the left
    // and is meant to end on the same card.
    const QPoint from = mine->mapTo(window.get(), QPoint(mine->width() - 40, 20));
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, from);
    for (int dx = 20; dx <= 200; dx += 20)
        QTest::mouseMove(window->windowHandle(), from - QPoint(dx, 0), 16);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, from - QPoint(200, 0), 16);
    settle();
    // Press and release on the same card would make a click if movement were ignored. Neither the
    // tab nor the war request may change.
    EXPECT_EQ(shell->selectedTab(), HomeShellState::kNowTab);
    EXPECT_FALSE(shell->liveWarRequest());
    // Clicks where the drag ended, so the movement is the only difference between the two
    // gestures.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, from - QPoint(200, 0));
    settle();
    EXPECT_EQ(shell->liveWarRequest(), clanAtWar);
}

TEST_F(NowTabTest, WithoutAPlayerOnlyTheEmptyCardShowsAndItOpensTheSearch)
{
    open({420, 900});
    EXPECT_TRUE(tab->showsEmptyState());
    EXPECT_TRUE(tab->sheetOrder().isEmpty());
    EXPECT_EQ(tab->bandPager(), nullptr);
    // Without a player there is nothing to load, and the tab must not ask the service for
    // anything.
    EXPECT_EQ(tab->state().loadCount(), 0);
    std::optional<AccountsRequest> asked;
    QObject::connect(shell.get(), &HomeShellState::accountsSheetRequested,
                     [&](const AccountsRequest &request) { asked = request; });
    auto *button = tab->emptyState()->findChild<QWidget *>(QStringLiteral("now-empty-search"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    ASSERT_TRUE(asked);
    // The empty card asks for a player, not for a clan.
    EXPECT_FALSE(asked->isClan);

    // Around the card the page colour shows, in both themes: beside it, under it and in a corner.
    const QWidget *card = tab->emptyState()->findChild<QWidget *>(QStringLiteral("now-empty"));
    ASSERT_NE(card, nullptr);
    const QRect onCard(card->mapTo(window.get(), QPoint()), card->size());
    // Hub::bg() is read while the palette override is set, so the expected colour changes with the
    // theme along with the grabbed picture.
    for (const AppPalette *palette : {&AppPalette::light(), &AppPalette::dark()}) {
        AppPalette::setPaintOverride(palette);
        tab->rebuildNow();
        settle();
        const QImage shown = window->grab().toImage();
        // The points lie left of the card at mid height, 12 px below its last row, and in the
        // window's bottom-left corner. A container that paints its own background would show up at
        // one of them.
        for (const QPoint at : {QPoint(8, onCard.center().y()), QPoint(onCard.center().x(), onCard.bottom() + 12),
                                QPoint(4, shown.height() - 4)}) {
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(at.x()).arg(at.y()).toStdString());
            EXPECT_EQ(shown.pixelColor(at), Hub::bg()) << shown.pixelColor(at).name().toStdString();
        }
    }
    AppPalette::setPaintOverride(nullptr);
    shoot(QStringLiteral("empty"));
}

} // namespace now_tab_test
