// The home shell's links and adding of tags against the sample service: incoming links (custom
// scheme and web form), the limit of 50 clans, junk tags, the accounts sheet's add action and the
// lookup of the user's player's clan.

#include "core/json/json_read.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/aligned_ticker.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "data/repositories/stats_repository.h"
#include "platform/incoming_links.h"
#include "platform/protected_store.h"
#include "services/home_shell_state.h"
#include "services/tag_adder.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "state/tactical_catalog.h"
#include "state/verified_accounts.h"

#include "support/await_task.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUrl>

#include <memory>

namespace home_shell_links_test {

namespace {

using testsupport::await;
using testsupport::spinUntil;

// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    // QDateTime built without a time zone means local time, so this is noon on a fixed day in
    // whatever zone the process has at the call.
    return QDateTime(QDate(2026, 12, 15), QTime(12, 0));
}
// The saved form of the tag: leading '#', upper case. Tests pass it in as "2pq8", "2PQ8" or
// "%232PQ8" and expect this form back from the stores.
const QString kClan = QStringLiteral("#2PQ8");
// The '#' has to appear as %23, because a bare '#' would begin the fragment of a URL. The
// comparison in registrations() is made against this encoded form.
const QString kRegisterPath = QStringLiteral("/api/clans/%232PQ8/wars");

// Registrations sent (POST), to the given path or to any clan.
int registrations(const QString &path = QString())
{
    // With no path given, any POST ending in "/wars" counts. The log keeps growing until the
    // service is reset, so a test either resets it first or compares with an earlier count.
    int count = 0;
    for (const testsupport::LoggedRequest &r : testsupport::requestLog())
        if (r.method == QLatin1String("POST") && r.path.endsWith(QLatin1String("/wars")) &&
            (path.isEmpty() || r.path == path))
            ++count;
    return count;
}

// Runs a real HomeShellState over real stores and a repository that reaches the sample service.
// Links enter through IncomingLinks; what the state asks of its window comes out as signals, which
// the fixture collects in lists so that a test can check both that a request came and that none
// did.
class ShellLinksTest : public testsupport::RoadFixture {
protected:
    ShellLinksTest() : RoadFixture(localNow()) {}

    void SetUp() override
    {
        RoadFixture::SetUp();
        // The dependencies are filled by position, so the two nullptr entries have to stay in
        // place for the catalog, the accounts and the link source to reach their own fields.
        state = std::make_unique<HomeShellState>(
            HomeShellDeps{playerTags, clanTags, filters, repository, nullptr, &catalog, &accounts, nullptr, &links});
        state->setMounted(true);
        state->init();
        // These lambdas have no receiver object, so the connections last as long as the state.
        // TearDown destroys the state first, while the lists they append to still exist.
        QObject::connect(state.get(), &HomeShellState::linkLoadedNoticeRequested,
                         [this](const QString &m) { linkNotices.append(m); });
        QObject::connect(state.get(), &HomeShellState::limitNoticeRequested,
                         [this](const QString &m) { limitNotices.append(m); });
        QObject::connect(state.get(), &HomeShellState::accountsSheetRequested,
                         [this](const AccountsRequest &r) { sheets.append(r); });
        // Let the link service take its (absent) start link and subscribe.
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The state must still exist here, since the condition reads its tag adder. Waiting for
        // zero also keeps background work of one test from running on while the stores are taken
        // down.
        EXPECT_TRUE(spinUntil([this] { return state->tagAdder().backgroundRunning() == 0; }));
        state.reset();
        // The tickers are shared by the whole process, so they are reset between tests, and only
        // after the state that uses them is gone.
        AlignedTicker::resetInstancesForTests();
        RoadFixture::TearDown();
    }

    // Delivers a link as a second start of the program would, and waits until the clan is saved
    // and its completion is over.
    void deliver(const QString &link)
    {
        // One pass of the event loop handles what is queued at this point. A test that depends on
        // replies from the service spins on its own condition afterwards.
        links.deliver(QUrl(link));
        QCoreApplication::processEvents();
    }

    void fillClans(int count)
    {
        // The two varying characters are i written in base 14, low digit first: i = 17 gives 17 %
        // 14 = 3 and 17 / 14 = 1, so "#92YY". Tags stay distinct up to 196, and the "YY" ending
        // keeps them apart from kClan.
        static const QString alphabet = QStringLiteral("0289PYLQGRJCUV");
        for (int i = 0; i < count; ++i) {
            const QString tag = QStringLiteral("#%1%2%3").arg(alphabet[i % 14]).arg(alphabet[i / 14]).arg(QStringLiteral("YY"));
            ASSERT_TRUE(clanTags.add(tag, QStringLiteral("Clan %1").arg(i)));
        }
        // Shows that no two generated tags fell together. A failed ASSERT leaves only this helper,
        // not the test that called it.
        ASSERT_EQ(clanTags.items().size(), count);
    }

    static std::optional<TagItem> entry(const SavedTagsState &store, const QString &tag)
    {
        // Matches the saved form exactly, so callers pass '#' and upper case. The result is a
        // copy, and it is empty when the tag is not saved; check that before using ->.
        for (const TagItem &item : store.items())
            if (item.tag == tag)
                return item;
        return std::nullopt;
    }

    // Members are built from top to bottom and destroyed in reverse. Each override needs its store
    // to exist first, and the stores have to outlive the state, which works on them by reference.
    MemoryProtectedStore secrets;
    ScopedProtectedStoreOverride secretsOverride{secrets};
    // Scheduled work runs only when a test moves this scheduler on, which lets a test look at the
    // state before and after a deferred step.
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    SavedTagsState playerTags{prefs, SavedTagsState::kPlayerStorageKey};
    // Only the clan store is given a maximum here, the 50 that the limit tests fill up.
    SavedTagsState clanTags{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    FilterState filters{prefs};
    StatsRepository repository;
    TacticalCatalog catalog{prefs};
    VerifiedAccounts accounts{prefs, secrets};
    IncomingLinks links;
    std::unique_ptr<HomeShellState> state;
    QStringList linkNotices;
    QStringList limitNotices;
    QList<AccountsRequest> sheets;
};

} // namespace

TEST_F(ShellLinksTest, AnUnsavedClanLinkSavesTheClanSelectsItsTabAnnouncesItAndRegistersIt)
{
    const struct {
        const char *link;
    } cases[] = {
        {"velloran://clan/2pq8"},
        {"https://velloran.app/clan/%232PQ8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        // Each pass starts again from an empty log, an unsaved clan and the Now tab. Without this
        // the second link would find the clan saved by the first, and the count of one
        // registration would prove nothing.
        testsupport::resetService();
        clanTags.remove(kClan);
        state->selectTab(HomeShellState::kNowTab);
        linkNotices.clear();

        deliver(QString::fromLatin1(c.link));
        // The entry alone is not enough to wait for: its name may still be empty or the bare tag.
        // A name that differs from the tag shows that the clan's details have arrived.
        ASSERT_TRUE(spinUntil([&] {
            return entry(clanTags, kClan) && !entry(clanTags, kClan)->name.isEmpty() &&
                   entry(clanTags, kClan)->name != kClan;
        }));
        EXPECT_EQ(state->selectedTab(), HomeShellState::kClanTab);
        EXPECT_EQ(clanTags.activeTag(), kClan);
        EXPECT_TRUE(entry(clanTags, kClan)->shown);
        EXPECT_EQ(linkNotices, QStringList{QStringLiteral("Clan #2PQ8 automatically loaded via link!")});
        EXPECT_EQ(registrations(kRegisterPath), 1);
        // Background work left over from this pass could otherwise log requests after the reset at
        // the top of the next one.
        ASSERT_TRUE(spinUntil([&] { return state->tagAdder().backgroundRunning() == 0; }));
    }
}

TEST_F(ShellLinksTest, TheLinkMessageNamesTheKindAndTheTagInEachLanguage)
{
    const struct {
        const char *lang;
        bool clan;
        const char *text;
    } cases[] = {
        {"pt", true, "Clã #2PQ8 carregado automaticamente via link!"},
        {"es", true, "¡Clan #2PQ8 cargado automáticamente mediante enlace!"},
        {"en", false, "Player #2PQ8 automatically loaded via link!"},
        {"pt", false, "Jogador #2PQ8 carregado automaticamente via link!"},
        {"es", false, "¡Jugador #2PQ8 cargado automáticamente mediante enlace!"},
    };
    for (const auto &c : cases) {
        L10n::setLang(QString::fromLatin1(c.lang));
        // The expected texts hold accented letters and have to be read as UTF-8; the language
        // codes are plain ASCII.
        EXPECT_EQ(HomeShellState::linkLoadedMessage(c.clan, kClan), QString::fromUtf8(c.text)) << c.lang;
    }
}

TEST_F(ShellLinksTest, TheFiftyFirstClanGetsTheLimitTextAndNothingElseHappens)
{
    fillClans(SavedTagsState::kClanMaxItems);
    // Kept to compare later, because a refused link must leave the active clan as it was.
    const std::optional<QString> active = clanTags.activeTag();
    state->selectTab(HomeShellState::kNowTab);

    deliver(QStringLiteral("velloran://clan/2PQ8"));
    // Gives work that should not happen a chance to show: events posted meanwhile are handled too,
    // for at most 300 ms, before the counts are read.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
    EXPECT_EQ(limitNotices,
              QStringList{QStringLiteral("Limit of 50 tracked clans reached. Remove a clan to add another.")});
    EXPECT_FALSE(entry(clanTags, kClan).has_value());
    EXPECT_EQ(clanTags.activeTag(), active);
    EXPECT_EQ(state->selectedTab(), HomeShellState::kNowTab);
    EXPECT_TRUE(linkNotices.isEmpty());
    EXPECT_EQ(registrations(), 0);

    // A clan already saved is taken even with 50 saved.
    const QString saved = clanTags.items()[3].tag;
    deliver(QStringLiteral("velloran://clan/") + saved.mid(1));
    ASSERT_TRUE(spinUntil([&] { return clanTags.activeTag() == saved; }));
    EXPECT_EQ(state->selectedTab(), HomeShellState::kClanTab);
    // Still the one notice from the refused link, so selecting a saved clan raised none.
    EXPECT_EQ(limitNotices.size(), 1);
}

// The first three links fail on their characters, such as the X in 2PQ8X. The last one uses only
// permitted characters but has 14 of them, over the 12 that linkTagAccepted allows.
TEST_F(ShellLinksTest, AJunkTagLinkSavesNothingAndSendsNoRegistration)
{
    // Tags of four or more characters that the link reader keeps, but outside the game's alphabet.
    for (const char *link : {"velloran://clan/ABCDEF", "velloran://clan/2PQ8X", "https://velloran.app/player/%23HELLO1",
                             "velloran://clan/2PQ8LQ9V2PQ8LQ"}) {
        SCOPED_TRACE(link);
        deliver(QString::fromLatin1(link));
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
    EXPECT_TRUE(clanTags.items().isEmpty());
    EXPECT_TRUE(playerTags.items().isEmpty());
    EXPECT_TRUE(linkNotices.isEmpty());
    EXPECT_EQ(registrations(), 0);
    // Stronger than the count of registrations: not even a lookup may go out for such a tag.
    EXPECT_TRUE(testsupport::requestLog().isEmpty());
    EXPECT_EQ(state->selectedTab(), HomeShellState::kNowTab);

    // The accepted edge cases: three characters after the '#', no '#' with lower case, twelve
    // characters, and the letter O, which is read as zero.
    for (const char *tag : {"#2PQ", "2pq8", "#0289PYLQGRJC", "o2pq"})
        EXPECT_TRUE(HomeShellState::linkTagAccepted(QString::fromLatin1(tag))) << tag;
    // The refused neighbours: two characters, thirteen characters, a letter outside the alphabet,
    // and a space inside the tag.
    for (const char *tag : {"#2P", "#0289PYLQGRJCU", "#2PQX", "#2 PQ"})
        EXPECT_FALSE(HomeShellState::linkTagAccepted(QString::fromLatin1(tag))) << tag;
}

TEST_F(ShellLinksTest, ACommunityProfileAlreadySavedIsSelectedAndANewOneIsAddedWithoutTheNotice)
{
    // With two players saved, the active one has to be picked by the call rather than being the
    // only one there.
    playerTags.add(QStringLiteral("#QQQQ"), QStringLiteral("Known"));
    playerTags.add(QStringLiteral("#YYYY"), QStringLiteral("Other"));
    // A saved tag is found despite lower case and the absent '#'. The name passed along replaces
    // the stored one, and nothing is sent to the service.
    await(state->openProfileFromCommunity(QStringLiteral("qqqq"), false, QStringLiteral("Renamed")));
    EXPECT_EQ(playerTags.activeTag(), QStringLiteral("#QQQQ"));
    EXPECT_EQ(entry(playerTags, QStringLiteral("#QQQQ"))->name, QStringLiteral("Renamed"));
    EXPECT_EQ(state->selectedTab(), HomeShellState::kPlayerTab);
    EXPECT_TRUE(testsupport::requestLog().isEmpty());

    // This clan is not saved yet, so it goes through the same registration as a link does, but the
    // "loaded via link" notice belongs to links alone.
    await(state->openProfileFromCommunity(QStringLiteral("2pq8"), true));
    EXPECT_EQ(state->selectedTab(), HomeShellState::kClanTab);
    EXPECT_EQ(clanTags.activeTag(), kClan);
    EXPECT_TRUE(linkNotices.isEmpty());
    EXPECT_EQ(registrations(kRegisterPath), 1);
}

TEST_F(ShellLinksTest, AWidgetLinkClosesLiveAndGoesToTheNowTab)
{
    state->openLive();
    ASSERT_TRUE(state->liveMode());
    int streams = 0;
    QObject::connect(state.get(), &HomeShellState::streamsPageRequested, [&] { ++streams; });
    deliver(QStringLiteral("velloran://widget/ranked"));
    EXPECT_FALSE(state->liveMode());
    EXPECT_EQ(state->selectedTab(), HomeShellState::kNowTab);
    EXPECT_EQ(state->nowRequest(), QStringLiteral("ranked"));
    EXPECT_EQ(streams, 0);
    // Of the two widget targets only "match" asks for the streams page; "ranked" is handed to the
    // Now tab through nowRequest().
    deliver(QStringLiteral("velloran://widget/match"));
    EXPECT_EQ(streams, 1);
}

TEST_F(ShellLinksTest, ALeagueLinkAsksForTheLeaguePageAfterTheFrameAndSavesNothing)
{
    QList<DeepLinkTarget> pages;
    QObject::connect(state.get(), &HomeShellState::leaguePageRequested,
                     [&](const DeepLinkTarget &t) { pages.append(t); });
    deliver(QStringLiteral("velloran://player/2pq8?screen=league"));
    EXPECT_TRUE(pages.isEmpty()) << "not within the frame under way";
    // The page request waits in the manual scheduler, so it comes out only now. The tag is already
    // in its saved form although the link had "2pq8".
    scheduler.runDue();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].tag, kClan);
    EXPECT_FALSE(pages[0].isClan);
    EXPECT_TRUE(playerTags.items().isEmpty());
    EXPECT_EQ(state->selectedTab(), HomeShellState::kNowTab);
}

TEST_F(ShellLinksTest, CompareFromTheStreamsPageWithFiftyClansShowsTheLimitAndStartsNothing)
{
    fillClans(SavedTagsState::kClanMaxItems);
    // Starting from the More tab makes an unwanted switch to the Clan tab visible.
    state->selectTab(HomeShellState::kMoreTab);
    // The first clan is not saved and would be the 51st. The refusal has to come before the tab
    // changes or a compare request is stored.
    state->compareFromStreams(SearchHit{QStringLiteral("#2PQ8"), QStringLiteral("Lobos"), {}, 0},
                              SearchHit{QStringLiteral("#9CJ2"), QStringLiteral("Elite"), {}, 0});
    EXPECT_EQ(limitNotices.size(), 1);
    EXPECT_EQ(state->selectedTab(), HomeShellState::kMoreTab);
    EXPECT_FALSE(state->compareRequest().has_value());
    EXPECT_FALSE(entry(clanTags, kClan).has_value());
}

TEST_F(ShellLinksTest, TheSheetsAddRegistersTheClanAndAFailedRegistrationOrAFullStoreSavesNothing)
{
    // The argument picks clan mode directly, whatever tab is selected.
    state->openAccounts(true);
    ASSERT_EQ(sheets.size(), 1);
    const AccountsRequest clanSheet = sheets[0];
    EXPECT_TRUE(clanSheet.isClan);
    EXPECT_EQ(clanSheet.usageName, QStringLiteral("accounts"));

    // A registration that fails, whatever the reason, reaches the sheet with its reason and saves nothing.
    struct Case {
        const char *name;
        std::optional<int> status; // none: the service is down
        QString message;
    };
    const Case cases[] = {
        {"forbidden", 403, QStringLiteral("forbidden")},
        {"not found", 404, QStringLiteral("Record not found.")},
        {"a server error", 500, QStringLiteral("Error processing request (500).")},
        {"offline", std::nullopt, QStringLiteral("Could not connect to the server. Check that the API is up.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.status) {
            // Only the 403 reply carries a message of its own. For the others the expected text
            // depends on the status alone, as in "Error processing request (500)."
            json::Ordered scenario{{"method", "POST"}, {"path", kRegisterPath.toStdString()}, {"status", *c.status}};
            if (*c.status == 403)
                scenario["message"] = "forbidden";
            // A scenario answers one matching request and is then used up. That is why each case
            // adds its own, and why the plain add after the loop succeeds.
            testsupport::addScenario(scenario);
        } else {
            serviceDown();
        }
        try {
            await(state->addFromSheet(clanSheet, QStringLiteral("2pq8")));
            // Reached only when the await returns normally. An exception of another type would
            // pass the handler and fail the test as well.
            ADD_FAILURE() << "the failed registration reaches the sheet";
        } catch (const ApiException &e) {
            // Both sides may be empty: when the service cannot be reached there is no status, and
            // the case expects none.
            EXPECT_EQ(e.statusCode(), c.status);
            EXPECT_EQ(e.message(), c.message);
        }
        serviceUp();
        EXPECT_TRUE(clanTags.items().isEmpty());
    }

    await(state->addFromSheet(clanSheet, QStringLiteral("2pq8")));
    EXPECT_EQ(clanTags.activeTag(), kClan);
    EXPECT_NE(entry(clanTags, kClan)->name, kClan);

    // The clan has to go first, or the last of the 50 filler clans would be the 51st entry and
    // fillClans would fail.
    clanTags.remove(kClan);
    fillClans(SavedTagsState::kClanMaxItems);
    // The log still holds the registrations sent above, so the check is that this count does not
    // grow.
    const int sent = registrations(kRegisterPath);
    EXPECT_TRUE(testsupport::failsWith<TagLimitReached>(state->addFromSheet(clanSheet, QStringLiteral("2pq8"))));
    EXPECT_EQ(registrations(kRegisterPath), sent) << "a full store sends nothing";
}

TEST_F(ShellLinksTest, TheModeOfTheSheetFollowsTheTabAndPlayerModeKnowsTheFilteredClans)
{
    // The spaces and the capital are deliberate input: the sheet is given names trimmed and in
    // lower case, here "lobos".
    clanTags.add(QStringLiteral("#2PQ8"), QStringLiteral("  Lobos "));
    state->selectTab(HomeShellState::kNowTab);
    state->openAccounts();
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_FALSE(sheets[0].isClan);
    EXPECT_EQ(sheets[0].store, &playerTags);
    EXPECT_EQ(sheets[0].usageName, QStringLiteral("player_search")) << "no active player yet";
    EXPECT_EQ(sheets[0].activeClanNames, QSet<QString>{QStringLiteral("lobos")});

    state->selectTab(HomeShellState::kClanTab);
    state->openAccounts();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_TRUE(sheets[1].isClan);
    EXPECT_TRUE(sheets[1].activeClanNames.isEmpty());

    playerTags.add(QStringLiteral("#QQQQ"));
    // Passing false asks for player mode even though the Clan tab is selected.
    state->openAccounts(false, true);
    EXPECT_EQ(sheets[2].usageName, QStringLiteral("accounts"));
    EXPECT_EQ(sheets[2].activeBefore, QStringLiteral("#QQQQ"));
}

TEST_F(ShellLinksTest, ThePlayersClanIsFollowedHiddenAndActiveUnlessTheServiceRefusesIt)
{
    // The player is taken from the clan's own member list, so the later lookup of that player's
    // clan must lead back to kClan.
    const json::Document reply = await(repository.api().get(QStringLiteral("/clans/%232PQ8/profile")));
    const auto members = json::objects(json::member(reply.root(), "memberList"));
    ASSERT_FALSE(members.empty());
    const QString player = json::readText(members[0], "tag");

    // Refused with 403: the clan is not added.
    testsupport::addScenario({{"method", "POST"}, {"path", kRegisterPath.toStdString()}, {"status", 403}});
    // The refusal is swallowed by the call: an exception here would fail the test.
    await(state->ensurePlayerClan(player));
    EXPECT_TRUE(clanTags.items().isEmpty());

    // The same call succeeds now because the 403 scenario has been used up.
    await(state->ensurePlayerClan(player));
    ASSERT_TRUE(entry(clanTags, kClan).has_value());
    EXPECT_FALSE(entry(clanTags, kClan)->shown);
    EXPECT_EQ(clanTags.activeTag(), kClan);
    // A hidden clan can be the active one and is still left out of visible().
    EXPECT_TRUE(clanTags.visible().isEmpty());
}

TEST_F(ShellLinksTest, ClosingThePlayerSheetAfterChoosingAnotherPlayerLooksUpItsClan)
{
    playerTags.add(QStringLiteral("#QQQQ"));
    state->openAccounts(false, true);
    ASSERT_EQ(sheets.size(), 1);
    // The request remembers the active player from when the sheet opened. It is still #QQQQ, so
    // closing has nothing to look up.
    state->accountsSheetClosed(sheets[0]);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_TRUE(testsupport::requestLog().isEmpty()) << "no change, no lookup";

    const json::Document reply = await(repository.api().get(QStringLiteral("/clans/%232PQ8/profile")));
    const QString member = json::readText(json::objects(json::member(reply.root(), "memberList"))[0], "tag");
    testsupport::resetService();
    playerTags.add(member);
    // The same request is closed again: its activeBefore is still #QQQQ while the active player is
    // now the clan member, and that difference starts the lookup.
    state->accountsSheetClosed(sheets[0]);
    ASSERT_TRUE(spinUntil([&] { return clanTags.activeTag() == kClan; }));
    EXPECT_FALSE(entry(clanTags, kClan)->shown);
}

} // namespace home_shell_links_test
