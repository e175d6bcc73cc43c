// The schedule's and the upcoming matches' states against the sample service: the loaded window,
// the search and filters over it, the compare flow's requests, and the upcoming matches of a clan
// with its live match report. Then over a scripted source: which answer is shown when loads
// overlap, and what the compare flow does when a registration fails.

#include "services/schedule/esports_schedule_state.h"
#include "services/schedule/schedule_source.h"
#include "services/schedule/upcoming_matches_state.h"

#include "core/time/clock.h"
#include "data/api_exception.h"
#include "data/repositories/stats_repository.h"
#include "support/fetch_gate.h"
#include "support/live_control.h"
#include "support/await_task.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <coroutine>
#include <memory>
#include <vector>

namespace schedule_state_test {

namespace {

using testsupport::await;
using testsupport::spinUntil;

const QString kClan = QStringLiteral("Tropa do Trovão");
const QString kSecondClan = QStringLiteral("Guerreiros do Norte");
// The service's agenda lies around the instant its clock is stopped at.
const QDateTime kAt(QDate(2026, 12, 15), QTime(14, 0), QTimeZone::utc());

class ScheduleStateTest : public testsupport::RoadFixture {
protected:
    // This stops the app's clock, and SetUp stops the service's clock at the same instant. If the
    // two differed, the window the state asks for would miss the service's agenda.
    ScheduleStateTest() : RoadFixture(kAt) {}

    void SetUp() override
    {
        RoadFixture::SetUp();
        testsupport::setLiveClock(kAt);
        // The repository and source are built after the base set-up, so they start from the
        // environment it has prepared.
        repo = std::make_unique<StatsRepository>();
        source = std::make_shared<RepositoryScheduleSource>(*repo);
    }

    // A loaded schedule state.
    std::unique_ptr<EsportsScheduleState> loaded()
    {
        // The route is marked ready before the start, so the answer is applied as soon as it
        // arrives.
        auto state = std::make_unique<EsportsScheduleState>(source);
        state->setRouteReady();
        state->start();
        // EXPECT is used because ASSERT can't leave a function that returns a value. The wait also
        // ends on a failed load, so callers that need matches must check for them.
        EXPECT_TRUE(spinUntil([&] { return state->status() != EsportsScheduleState::Status::loading; }));
        return state;
    }

    static int registrations()
    {
        // This counts the whole request log, so a test that wants only the compare flow's
        // registrations calls resetService() just before it.
        int n = 0;
        for (const testsupport::LoggedRequest &r : testsupport::requestLog()) {
            if (r.method == QLatin1String("POST") && r.path.startsWith(QLatin1String("/api/clans/")) &&
                r.path.endsWith(QLatin1String("/wars")))
                ++n;
        }
        return n;
    }

    // Members are destroyed in reverse order, so the source is released before the repository it
    // was built on. Keep the two in this order.
    std::unique_ptr<StatsRepository> repo;
    std::shared_ptr<ScheduleSource> source;
};

// Counts what the compare flow asks of the screen.
struct CompareRequests {
    // The lambdas hold this object's address, so it must stay where it was built, and the state
    // must emit none of these signals once it is gone.
    explicit CompareRequests(EsportsScheduleState &state)
    {
        QObject::connect(&state, &EsportsScheduleState::snackBarRequested, [this](const QString &t) { snacks << t; });
        QObject::connect(&state, &EsportsScheduleState::closeRequested, [this] { order << QStringLiteral("close"); });
        QObject::connect(&state, &EsportsScheduleState::compareRequested, [this](const SearchHit &a, const SearchHit &b) {
            order << QStringLiteral("compare");
            compared = {a, b};
        });
    }
    QStringList snacks;
    // Both signals go into one list, so a test can check that the screen is asked to close before
    // the comparison opens.
    QStringList order;
    QList<SearchHit> compared;
};

} // namespace

TEST_F(ScheduleStateTest, LoadsTheNextDayAndTheLastHourAndShowsItOnlyOnceThePageHasEntered)
{
    // start() is called without setRouteReady(), as when data arrives while the page is still
    // moving in.
    EsportsScheduleState state(source);
    state.start();
    ASSERT_TRUE(spinUntil([] { return testsupport::requestsTo(QStringLiteral("/api/schedule/matches")) == 1; }));
    // The request has been logged, and these 300 ms give its reply time to arrive. The status must
    // stay loading even so, because the route is not ready.
    testsupport::spinFor(300);
    EXPECT_EQ(state.status(), EsportsScheduleState::Status::loading);
    state.setRouteReady();
    // The held answer is applied inside setRouteReady() itself, so no spinning is needed before
    // the check.
    ASSERT_EQ(state.status(), EsportsScheduleState::Status::loaded);
    ASSERT_FALSE(state.data().isEmpty());
    const QDateTime now = clock.now();
    for (const UpcomingMatch &m : state.data()) {
        // With the clock at 14:00 UTC, the window runs from 13:00 that day to 14:00 the next.
        EXPECT_GE(m.startsAt, now.addSecs(-3600)) << m.matchId.toStdString();
        EXPECT_LE(m.startsAt, now.addSecs(24 * 3600)) << m.matchId.toStdString();
    }
    EXPECT_EQ(state.usageResult(), QStringLiteral("ok"));
}

TEST_F(ScheduleStateTest, AFailedLoadIsAnErrorAndARefreshKeepsTheQueryAndSelections)
{
    auto state = loaded();
    // The query is kept exactly as typed, blanks and capitals included, while the filter compares
    // it trimmed and without regard to case.
    state->setQuery(QStringLiteral("  TROPA "));
    const QString competition = state->options().competitions.value(0);
    ASSERT_FALSE(competition.isEmpty());
    state->choose(EsportsScheduleState::Group::competition, competition);
    state->chooseStream(true);
    // The competition and the stream choice make 2. The query is not counted as an active filter.
    EXPECT_EQ(state->activeCount(), 2);

    testsupport::addScenario({{"path", "/api/schedule/matches"}, {"status", 503}, {"message", "down"}});
    state->refresh();
    ASSERT_TRUE(spinUntil([&] { return state->status() == EsportsScheduleState::Status::failed; }));
    EXPECT_EQ(state->usageResult(), QStringLiteral("error"));
    // A failed load empties the list instead of leaving the old matches on screen.
    EXPECT_TRUE(state->data().isEmpty());

    // The scenario spoils one load, so this refresh succeeds, and the query and both selections
    // must still apply to the new data.
    state->refresh();
    ASSERT_TRUE(spinUntil([&] { return state->status() == EsportsScheduleState::Status::loaded; }));
    EXPECT_EQ(state->query(), QStringLiteral("  TROPA "));
    EXPECT_EQ(state->activeCount(), 2);
    for (const UpcomingMatch &m : state->filtered()) {
        EXPECT_TRUE((m.teamA + m.teamB).toLower().contains(QStringLiteral("tropa")));
        EXPECT_EQ(m.competition, competition);
    }
    // The selected chip turns its filter off; Clear turns off the rest.
    state->choose(EsportsScheduleState::Group::competition, competition);
    EXPECT_EQ(state->activeCount(), 1);
    state->clearFilters();
    EXPECT_EQ(state->activeCount(), 0);
}

TEST_F(ScheduleStateTest, ABadReplyFailsTheLoadWithoutShowingPartOfIt)
{
    auto state = loaded();
    ASSERT_FALSE(state->data().isEmpty());
    // Each kind of bad reply gets its own refresh, and SCOPED_TRACE names the one at work when a
    // check fails. Neither the earlier matches nor those read before the error may remain.
    for (const char *mangle : {"numbersAsText", "truncate"}) {
        SCOPED_TRACE(mangle);
        testsupport::addScenario({{"path", "/api/schedule/matches"}, {"mangle", mangle}});
        state->refresh();
        ASSERT_TRUE(spinUntil([&] { return state->status() != EsportsScheduleState::Status::loading; }));
        EXPECT_EQ(state->status(), EsportsScheduleState::Status::failed);
        EXPECT_TRUE(state->data().isEmpty());
    }
    // For an HTML body the test fixes only that loading ends with nothing shown, not which status
    // it ends in.
    testsupport::addScenario({{"path", "/api/schedule/matches"}, {"body", "html"}});
    state->refresh();
    ASSERT_TRUE(spinUntil([&] { return state->status() != EsportsScheduleState::Status::loading; }));
    EXPECT_NE(state->status(), EsportsScheduleState::Status::loading);
    EXPECT_TRUE(state->data().isEmpty());
}

TEST_F(ScheduleStateTest, CompareRegistersBothClansThenClosesAndCompares)
{
    auto state = loaded();
    // The match is looked up by its two names, because both clans must be known to the service for
    // the flow to go through.
    std::optional<UpcomingMatch> both;
    for (const UpcomingMatch &m : state->data()) {
        if (m.teamA == kClan && m.teamB == kSecondClan)
            both = m;
    }
    ASSERT_TRUE(both);
    const CompareRequests requests(*state);
    // This clears the request log, so the counts below cover the compare flow alone.
    testsupport::resetService();
    await(state->openStats(*both));
    EXPECT_EQ(requests.order, (QStringList{QStringLiteral("close"), QStringLiteral("compare")}));
    ASSERT_EQ(requests.compared.size(), 2);
    EXPECT_EQ(requests.compared[0].name, kClan);
    EXPECT_EQ(requests.compared[1].name, kSecondClan);
    // Two registrations in total and exactly one for #2PQ8 mean that one went to another tag, so
    // the first clan was not registered twice.
    EXPECT_EQ(registrations(), 2);
    EXPECT_EQ(testsupport::requestsTo(QStringLiteral("/api/clans/%232PQ8/wars")), 1);
    EXPECT_TRUE(requests.snacks.isEmpty());
}

TEST_F(ScheduleStateTest, CompareWithAnUnknownTeamShowsOneNoticeAndSendsNothing)
{
    auto state = loaded();
    std::optional<UpcomingMatch> unknownSecond;
    for (const UpcomingMatch &m : state->data()) {
        // The first team is a clan the service knows and the second is not, so the flow fails only
        // at the second name.
        if (m.teamA == kClan && m.teamB != kSecondClan)
            unknownSecond = m;
    }
    ASSERT_TRUE(unknownSecond);
    CompareRequests requests(*state);
    testsupport::resetService();
    await(state->openStats(*unknownSecond));
    ASSERT_EQ(requests.snacks.size(), 1);
    EXPECT_EQ(requests.snacks.first(),
              QStringLiteral("The clan ") + unknownSecond->teamB + QStringLiteral(" has no data to compare stats yet."));
    // Not even the clan that was found is registered: both must be found before anything is sent.
    EXPECT_EQ(registrations(), 0);
    EXPECT_TRUE(requests.order.isEmpty());

    // A failed search counts as no clan.
    testsupport::addScenario({{"path", "/api/clans/search"}, {"status", 500}});
    requests.snacks.clear();
    await(state->openStats(*unknownSecond));
    // Even when a search itself fails, there is one notice and not one for each team.
    EXPECT_EQ(requests.snacks.size(), 1);
    EXPECT_EQ(registrations(), 0);
}

TEST_F(ScheduleStateTest, UpcomingMatchesCountAtMostEightAndReportTheLiveMatchOncePerChange)
{
    // The list holds optionals because an empty report has its own meaning, that there is no live
    // match any more, and differs from no report at all.
    QList<std::optional<UpcomingMatch>> reports;
    UpcomingMatchesState state(source, kClan, std::nullopt,
                               [&](const std::optional<UpcomingMatch> &m) { reports.append(m); });
    // The constructor starts the load, so the state is loading before the event loop has run, with
    // a count of 0.
    EXPECT_TRUE(state.loading());
    EXPECT_EQ(state.count(), 0);
    ASSERT_TRUE(spinUntil([&] { return !state.loading(); }));
    int ahead = 0;
    for (const UpcomingMatch &m : state.matches())
        ahead += m.startsAt > clock.now() ? 1 : 0;
    // At least nine matches must lie ahead, otherwise a count of 8 would not show that the cap is
    // at work.
    ASSERT_GE(ahead, 9);
    EXPECT_EQ(state.count(), 8);
    EXPECT_TRUE(state.pulses(false));
    EXPECT_FALSE(state.pulses(true));
    EXPECT_TRUE(reports.isEmpty());

    // The war's opponent, written with other capitals and blanks, makes its match the live one.
    std::optional<UpcomingMatch> target;
    for (const UpcomingMatch &m : state.matches()) {
        // llabs accepts a match on either side of the stopped clock, up to 86400 seconds away, and
        // the first such one is taken.
        if (std::llabs(clock.now().secsTo(m.startsAt)) <= 24 * 3600) {
            target = m;
            break;
        }
    }
    ASSERT_TRUE(target);
    const QString opponent = QStringLiteral("  ") + target->opponentOf(kClan).toUpper() + QStringLiteral(" ");
    state.setLiveOpponent(opponent);
    // The report is made within setLiveOpponent(), so it can be checked without spinning.
    ASSERT_EQ(reports.size(), 1);
    ASSERT_TRUE(reports[0]);
    EXPECT_EQ(reports[0]->matchId, target->matchId);
    // The live match leaves the visible list, so it is not shown twice.
    for (const UpcomingMatch &m : state.visible())
        EXPECT_NE(m.matchId, target->matchId);
    // Calling notify() again with the same live match reports nothing, as only a change of match
    // counts.
    state.notify();
    EXPECT_EQ(reports.size(), 1);

    state.setLiveOpponent(std::nullopt);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_FALSE(reports[1]);

    // Made anew with the id the tab holds, nothing is reported until the match changes.
    reports.clear();
    // The last argument is the id already reported. The load finds the same match for the
    // opponent, so there is nothing new to tell.
    UpcomingMatchesState again(source, kClan, opponent, [&](const std::optional<UpcomingMatch> &m) { reports.append(m); },
                               target->matchId);
    ASSERT_TRUE(spinUntil([&] { return !again.loading(); }));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(ScheduleStateTest, AnAnswerForANameNoLongerShownIsDropped)
{
    testsupport::addScenario({{"path", "/api/schedule/upcoming"}, {"delayMs", 400}});
    // This test looks at no reports, so it passes an empty callback.
    UpcomingMatchesState state(source, kClan, std::nullopt, {});
    // The name changes while the first request is still delayed, and a second load starts for the
    // new name, which has no matches.
    state.setTeamName(QStringLiteral("Nobody At All"));
    EXPECT_TRUE(state.loading());
    ASSERT_TRUE(spinUntil([&] { return !state.loading(); }));
    EXPECT_TRUE(state.matches().isEmpty());
    // 600 ms outlasts the 400 ms delay, so the first clan's answer has arrived by now. If it were
    // applied, its matches would appear here.
    testsupport::spinFor(600);
    EXPECT_TRUE(state.matches().isEmpty());
    EXPECT_EQ(state.teamName(), QStringLiteral("Nobody At All"));

    // A failure reads as no matches.
    testsupport::addScenario({{"path", "/api/schedule/upcoming"}, {"status", 500}});
    // Setting another name starts a load by itself, and this one meets the failing scenario.
    state.setTeamName(QStringLiteral("Guerreiros do Norte"));
    ASSERT_TRUE(spinUntil([&] { return !state.loading(); }));
    EXPECT_TRUE(state.matches().isEmpty());
    EXPECT_EQ(state.count(), 0);
}

namespace {

using Gate = testsupport::FetchGate;

// Only the id and the two teams are set. The start time keeps its default, so these matches don't
// suit checks of the time window.
UpcomingMatch match(const QString &id, const QString &a, const QString &b)
{
    UpcomingMatch m;
    m.matchId = id;
    m.teamA = a;
    m.teamB = b;
    return m;
}

SearchHit hit(const QString &tag, const QString &name)
{
    SearchHit h;
    h.tag = tag;
    h.name = name;
    return h;
}

// Schedule reads wait for the gate and answer the scripted lists in turn; searches and
// registrations answer at once, a registration of `failingTag` with a failure.
class ScriptedScheduleSource final : public ScheduleSource {
public:
    // The source keeps a reference to the gate, so the gate must outlive it and the reads waiting
    // on it. The tests declare the gate first for this reason.
    explicit ScriptedScheduleSource(Gate &gate) : m_gate(gate) {}

    // The arguments are taken by value because the coroutine is suspended at the gate, when a
    // reference to a caller's temporary would be dangling.
    QCoro::Task<QList<UpcomingMatch>> matchesBetween(QDateTime from, QDateTime to) override
    {
        // The window is noted before the wait, so a test can check it while the read is still
        // held.
        windows.append({from, to});
        co_await m_gate.wait();
        // The answers are looked at only after the gate opens. With none left the read fails,
        // which lets a test script a failure by letting the list run out.
        if (answers.isEmpty())
            throw ApiException(QStringLiteral("down"), 503);
        co_return answers.takeFirst();
    }
    QCoro::Task<QList<UpcomingMatch>> upcomingMatches(QString) override { co_return {}; }
    // The same clans come back whatever the query is, so the state has to find the matching name
    // among them.
    QCoro::Task<QList<SearchHit>> searchClans(QString query) override
    {
        searches << query;
        // A copy: co_return moves from what it is given.
        co_return QList<SearchHit>(clans);
    }
    QCoro::Task<bool> registerClanWars(QString tag) override
    {
        // The tag is noted before the failure is thrown, so a failed attempt is listed as well.
        registered << tag;
        if (tag == failingTag)
            throw ApiException(QStringLiteral("private"), 403);
        co_return false;
    }

    QList<std::pair<QDateTime, QDateTime>> windows;
    QList<QList<UpcomingMatch>> answers;
    QList<SearchHit> clans;
    QStringList searches;
    QStringList registered;
    QString failingTag;

private:
    Gate &m_gate;
};

} // namespace

TEST(ScheduleStateSourceTest, OverlappingLoadsShowOnlyTheLatestAnswer)
{
    const QDateTime start(QDate(2026, 3, 8), QTime(12, 0));
    // The clock stands still, so the window's limits can be compared exactly.
    ManualClock clock(start);
    const ScopedClockOverride clockOverride(clock);
    Gate gate;
    auto source = std::make_shared<ScriptedScheduleSource>(gate);
    source->answers = {{match(QStringLiteral("old"), QStringLiteral("A"), QStringLiteral("B"))},
                       {match(QStringLiteral("new"), QStringLiteral("C"), QStringLiteral("D"))}};
    EsportsScheduleState state(source);
    state.setRouteReady();
    state.start();
    // The second load starts while the first still waits at the gate, so two reads overlap.
    state.refresh();
    // Each read runs up to the gate within the call that starts it, so both windows are noted
    // without an event loop.
    ASSERT_EQ(source->windows.size(), 2);
    EXPECT_EQ(source->windows[0].first, start.addSecs(-3600));
    EXPECT_EQ(source->windows[0].second, start.addSecs(24 * 3600));
    EXPECT_EQ(state.status(), EsportsScheduleState::Status::loading);
    // Each load raises the generation, and an answer is applied only when its load is still the
    // latest: 2 here, so the answer to load 1 is dropped.
    EXPECT_EQ(state.generation(), 2u);
    // Opening the gate resumes the waiting reads within this call, so the result can be checked on
    // the next line.
    gate.open();
    ASSERT_EQ(state.status(), EsportsScheduleState::Status::loaded);
    ASSERT_EQ(state.data().size(), 1);
    EXPECT_EQ(state.data()[0].matchId, QStringLiteral("new"));

    // A failing read after data empties the list.
    state.refresh();
    // Both scripted answers have been used up, so this read throws the 503.
    gate.open();
    EXPECT_EQ(state.status(), EsportsScheduleState::Status::failed);
    EXPECT_TRUE(state.data().isEmpty());
}

TEST(ScheduleStateSourceTest, AFailedRegistrationStillLeadsToTheComparison)
{
    Gate gate;
    auto source = std::make_shared<ScriptedScheduleSource>(gate);
    // The first tag is in lower case and the second name has blanks around it, so finding the
    // clans for NORTH and South needs a comparison that ignores case and outer blanks.
    source->clans = {hit(QStringLiteral("#abc"), QStringLiteral("North")), hit(QStringLiteral("#D0E"), QStringLiteral(" south "))};
    // The failing tag is in upper case because the flow normalises a tag before it registers the
    // clan: #abc is sent as #ABC.
    source->failingTag = QStringLiteral("#ABC");
    EsportsScheduleState state(source);
    const CompareRequests requests(state);
    await(state.openStats(match(QStringLiteral("m"), QStringLiteral("NORTH"), QStringLiteral("South"))));
    EXPECT_EQ(source->searches, (QStringList{QStringLiteral("NORTH"), QStringLiteral("South")}));
    // The second clan is registered although the first attempt threw, and the comparison still
    // follows.
    EXPECT_EQ(source->registered, (QStringList{QStringLiteral("#ABC"), QStringLiteral("#D0E")}));
    EXPECT_EQ(requests.order, (QStringList{QStringLiteral("close"), QStringLiteral("compare")}));
    ASSERT_EQ(requests.compared.size(), 2);
    // The hits are passed on as the search returned them. Only the registration uses the
    // normalised tag.
    EXPECT_EQ(requests.compared[0].tag, QStringLiteral("#abc"));
    EXPECT_EQ(requests.compared[1].name, QStringLiteral(" south "));
    EXPECT_TRUE(requests.snacks.isEmpty());
}

TEST(ScheduleStateSourceTest, AStateGoneWhileItsSourceReadsKeepsTheSourceUntilTheReadEnds)
{
    Gate gate;
    auto source = std::make_shared<ScriptedScheduleSource>(gate);
    source->answers = {{match(QStringLiteral("m"), QStringLiteral("A"), QStringLiteral("B"))}};
    auto state = std::make_unique<EsportsScheduleState>(source);
    // The read is now suspended inside the source, waiting at the gate.
    state->start();
    // A weak pointer shows whether the source is alive without keeping it so.
    const std::weak_ptr<ScriptedScheduleSource> held = source;
    source.reset();
    // The test's own share and the state are both gone, so only the unfinished read can still hold
    // the source. Without that share, the read would resume in a destroyed object.
    state.reset();
    ASSERT_FALSE(held.expired());
    gate.open();
    // Once the read has ended, its share must go too, otherwise the source would leak.
    EXPECT_TRUE(held.expired());
}

} // namespace schedule_state_test
