/*
 * Drives a StatsRepository against the sample service and checks what the league code asks for,
 * what it leaves on disk and what it answers. Most tests open a clan's league once to store a
 * season, then change one thing (the clock, the files, the reply, the live feed) and compare
 * request counts, file bytes and the store's revision with those before. The repository's clock
 * and the service's live clock both start at kAt but move separately: clock.advance() ages
 * remembered answers, setLiveClock() moves the wars. Live tests must wait for the service to have
 * seen an instant before relying on it.
 */
#include "core/bool_notifier.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "data/league/cwl_analyzer.h"
#include "data/league/cwl_history.h"
#include "data/league/league_store.h"
#include "data/models/live_war.h"
#include "data/repositories/stats_repository.h"

#include "support/await_task.h"
#include "support/live_control.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <vector>

namespace league_road_test {

namespace {

using testsupport::await;
using testsupport::requestsTo;
using testsupport::spinUntil;

// Round 1 has ended, round 2 is 12 hours into its battle day, round 3 prepares, rounds 4 to 7 are not
// drawn.
const QDateTime kAt(QDate(2026, 12, 3), QTime(20, 0), QTimeZone::utc());

// The '#' of a tag has to be encoded, or it would begin a URL fragment: "#2PQ8" gives
// "/api/clans/%232PQ8/league". The request log is matched against this encoded form.
QString leaguePath(const QString &tag)
{
    return QStringLiteral("/api/clans/") + QString::fromLatin1(QUrl::toPercentEncoding(tag)) +
           QStringLiteral("/league");
}

// File names carry the tag without its '#'. The copy is needed because remove() changes the string
// it is called on.
QString fileKey(const QString &tag)
{
    return QString(tag).remove(u'#');
}

// Gives each test a fresh repository and three clans with known roles: two from one league group
// and one that is in no league.
class LeagueRoadTest : public testsupport::RoadFixture {
protected:
    LeagueRoadTest() : RoadFixture(kAt) {}

    // The base is set up first, then the service's clock, whose reply lists the clans. Nine are
    // needed: clan 0, which is in no league, and the eight of the group from index 1 on. If the
    // check fails, the test body does not run and repo stays null, which TearDown() copes with.
    void SetUp() override
    {
        RoadFixture::SetUp();
        service = testsupport::setLiveClock(kAt);
        ASSERT_GE(service.clans.size(), 9);
        inLeague = service.clans[1];
        groupMate = service.clans[2];
        noLeague = service.clans[0];
        repo = std::make_unique<StatsRepository>();
    }
    // The repository goes first, so that it does not outlive what the base class takes down.
    void TearDown() override
    {
        repo.reset();
        RoadFixture::TearDown();
    }

    QString folder() const { return root.path() + QStringLiteral("/league_cache"); }
    // A file that is missing or cannot be opened reads as empty bytes, so a comparison with real
    // content fails instead of stopping the test.
    QByteArray fileBytes(const QString &name) const
    {
        QFile f(folder() + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Sorted by name, so expected lists must be written in that order. A missing folder gives an
    // empty list.
    QStringList files() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }

    LeagueOpen open(const QString &tag) { return await(repo->openLeague(tag)); }

    // The "known" tags of the league requests of the clan, in order.
    QList<QStringList> knownSent(const QString &tag) const
    {
        // One entry per request, and an empty one where the key was absent, so the size is also
        // the number of requests. The value is decoded before the split, as its commas and '#' may
        // arrive encoded.
        QList<QStringList> out;
        for (const testsupport::LoggedRequest &r : testsupport::requestLog()) {
            if (r.path != leaguePath(tag))
                continue;
            const QUrlQuery query(r.query);
            out.append(query.hasQueryItem(QStringLiteral("known"))
                           ? query.queryItemValue(QStringLiteral("known"), QUrl::FullyDecoded).split(u',')
                           : QStringList());
        }
        return out;
    }

    testsupport::LiveControlState service;
    QString inLeague, groupMate, noLeague;
    std::unique_ptr<StatsRepository> repo;
};

TEST_F(LeagueRoadTest, OpeningWritesTheSeasonFileAndTheNextOpenSendsOnlyTheEndedWars)
{
    // Nothing is stored yet, so this open has to fetch the whole season.
    const LeagueOpen first = open(inLeague);
    ASSERT_EQ(first.error, nullptr);
    ASSERT_TRUE(first.snapshot.has_value());
    EXPECT_EQ(first.snapshot->season, QStringLiteral("2026-12"));
    EXPECT_EQ(files(),
              QStringList{QStringLiteral("cwl.") + fileKey(inLeague) + QStringLiteral(".2026-12.json")});
    const CwlData data = first.snapshot->data();
    EXPECT_EQ(data.group().clans.size(), 8);
    EXPECT_EQ(data.totalRounds(), 7);
    // Three drawn rounds of four wars; the four undrawn rounds add none.
    EXPECT_EQ(data.wars().size(), 12);
    EXPECT_EQ(data.roundState(1), CwlRoundState::ended);
    EXPECT_EQ(data.roundState(2), CwlRoundState::inWar);
    EXPECT_EQ(data.roundState(3), CwlRoundState::preparation);
    EXPECT_EQ(data.roundState(4), CwlRoundState::undefined);
    EXPECT_EQ(data.currentRound(), 2);
    EXPECT_EQ(first.snapshot->savedAt, kAt);
    EXPECT_EQ(repo->leagueStore().revision().value(), 1);

    const QStringList ended = first.snapshot->endedWarTags();
    // Only round 1 has ended, which makes four wars. Those of rounds 2 and 3 can still change, so
    // they must not be sent as known.
    EXPECT_EQ(ended.size(), 4);
    const LeagueOpen second = open(inLeague);
    ASSERT_TRUE(second.snapshot.has_value());
    const QList<QStringList> known = knownSent(inLeague);
    // An assertion that stops the test, because the next lines index both entries.
    ASSERT_EQ(known.size(), 2);
    EXPECT_TRUE(known[0].isEmpty());
    // Compared as sets: the order in which the tags are sent is not part of the rule.
    EXPECT_EQ(QSet<QString>(known[1].begin(), known[1].end()), QSet<QString>(ended.begin(), ended.end()));
    // The service left the known wars out; the stored copies stand in for them.
    EXPECT_EQ(second.snapshot->wars.size(), 12);
    EXPECT_EQ(CwlAnalyzer::standings(second.snapshot->data()).size(), 8);
    EXPECT_EQ(CwlAnalyzer::standings(second.snapshot->data())[0].clan.tag,
              CwlAnalyzer::standings(data)[0].clan.tag);
}

TEST_F(LeagueRoadTest, WithThreeStoredSeasonsOnlyTheTwoNewestRemain)
{
    ASSERT_TRUE(open(inLeague).snapshot.has_value());
    // The same December bytes go into all three older files, so only the file name tells the
    // seasons apart.
    const QByteArray entry =
        fileBytes(QStringLiteral("cwl.") + fileKey(inLeague) + QStringLiteral(".2026-12.json"));
    for (const char *season : {"2026-08", "2026-09", "2026-10"}) {
        QFile f(folder() + QStringLiteral("/cwl.") + fileKey(inLeague) + QLatin1Char('.') +
                QLatin1String(season) + QStringLiteral(".json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(entry);
    }
    // This open does the pruning. Four files are present by then, and 2026-08 and 2026-09 have to
    // go.
    ASSERT_TRUE(open(inLeague).snapshot.has_value());
    EXPECT_EQ(files(),
              (QStringList{QStringLiteral("cwl.") + fileKey(inLeague) + QStringLiteral(".2026-10.json"),
                           QStringLiteral("cwl.") + fileKey(inLeague) + QStringLiteral(".2026-12.json")}));
}

TEST_F(LeagueRoadTest, NotInLeagueWritesTheMarkerAndTheAnswersHoldThirtyAndFiveMinutes)
{
    // The negative answer must also reach the disk: the marker file holds the time of the check,
    // taken from the fixture's clock.
    EXPECT_FALSE(await(repo->clanHasLeague(noLeague)));
    EXPECT_EQ(requestsTo(leaguePath(noLeague)), 1);
    EXPECT_EQ(fileBytes(QStringLiteral("cwl.") + fileKey(noLeague) + QStringLiteral(".none.json")),
              QByteArray(R"({"checkedAt":"2026-12-03T20:00:00.000Z"})"));
    const LeagueOpen opened = open(noLeague);
    EXPECT_TRUE(opened.notInLeague);
    EXPECT_FALSE(opened.snapshot.has_value());

    EXPECT_TRUE(await(repo->clanHasLeague(inLeague)));
    EXPECT_EQ(requestsTo(leaguePath(inLeague)), 1);
    // With the stored season gone, only the remembered answer says true, for 30 minutes.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    // One second short of the 1800 that a positive answer lasts. The two seconds added further
    // down make 1801, and the clan is asked again.
    clock.advance(1799 * 1000LL);
    EXPECT_TRUE(await(repo->clanHasLeague(inLeague)));
    EXPECT_EQ(requestsTo(leaguePath(inLeague)), 1);
    clock.advance(2 * 1000LL);
    EXPECT_TRUE(await(repo->clanHasLeague(inLeague)));
    EXPECT_EQ(requestsTo(leaguePath(inLeague)), 2);

    // A failed check is a false answer for 5 minutes, then the clan is asked again.
    testsupport::addScenario({{"path", leaguePath(groupMate).toStdString()}, {"status", 503}});
    // The 503 has to be used up by this one request, since the later check expects the service to
    // answer normally.
    EXPECT_FALSE(await(repo->clanHasLeague(groupMate)));
    // The same edge for a failure: at 299 seconds the false answer still holds, at 301 it has
    // lapsed.
    clock.advance(299 * 1000LL);
    EXPECT_FALSE(await(repo->clanHasLeague(groupMate)));
    EXPECT_EQ(requestsTo(leaguePath(groupMate)), 1);
    clock.advance(2 * 1000LL);
    EXPECT_TRUE(await(repo->clanHasLeague(groupMate)));
    EXPECT_EQ(requestsTo(leaguePath(groupMate)), 2);
}

TEST_F(LeagueRoadTest, ThreeCallersShareOneCheck)
{
    // The delay keeps the first request open while the other two callers arrive; without it, a
    // remembered answer could serve them and the sharing would go untested.
    testsupport::addScenario({{"path", leaguePath(inLeague).toStdString()}, {"delayMs", 300}});
    // A QCoro task starts running when it is made, so all three checks are under way before the
    // first is awaited. The middle caller uses lower case, which must count as the same clan.
    std::vector<QCoro::Task<bool>> callers;
    for (int i = 0; i < 3; ++i)
        callers.push_back(repo->clanHasLeague(i == 1 ? inLeague.toLower() : inLeague));
    for (auto &caller : callers)
        EXPECT_TRUE(await(std::move(caller)));
    EXPECT_EQ(requestsTo(leaguePath(inLeague)), 1);
}

TEST_F(LeagueRoadTest, ASeasonOfThisMonthAnswersTrueWithoutARequestAlsoAfterARestart)
{
    ASSERT_TRUE(open(inLeague).snapshot.has_value());
    // A new repository has none of the remembered answers, so the true that follows can only come
    // from the stored file. The request count stays at the one made by the first open.
    repo = std::make_unique<StatsRepository>();
    EXPECT_TRUE(await(repo->clanHasLeague(inLeague)));
    EXPECT_EQ(requestsTo(leaguePath(inLeague)), 1);
    const auto cachedSeason = await(repo->cachedLeague(inLeague.toLower()));
    ASSERT_TRUE(cachedSeason.has_value());
    EXPECT_EQ(cachedSeason->season, QStringLiteral("2026-12"));
    EXPECT_EQ(requestsTo(leaguePath(inLeague)), 1);
}

TEST_F(LeagueRoadTest, ATagTypedWithTheLetterOStoresAsTheClanItFetched)
{
    // The sample tags use the digit 0; typed with "O", the tag still names the same clan.
    QString withZero;
    // Looks at four clans of the group and keeps the last whose tag has a 0. Clan 0 is left out,
    // as it has no season to store.
    for (const QString &tag : service.clans.mid(1, 4)) {
        if (tag.contains(u'0'))
            withZero = tag;
    }
    if (withZero.isEmpty())
        GTEST_SKIP() << "no clan of the group has a 0 in its tag";
    // Lower case as well as the wrong letter, so both corrections are tested at once.
    const QString typed = QString(withZero).replace(u'0', u'o');
    const LeagueOpen out = open(typed);
    ASSERT_TRUE(out.snapshot.has_value());
    EXPECT_EQ(out.snapshot->tag, withZero);
    EXPECT_EQ(files(),
              QStringList{QStringLiteral("cwl.") + fileKey(withZero) + QStringLiteral(".2026-12.json")});
    EXPECT_NE(out.snapshot->data().group().clan(out.snapshot->tag), nullptr);
    EXPECT_TRUE(await(repo->cachedLeague(typed)).has_value());
    // Counted under the corrected path: the request itself must go out with the 0, not just the
    // file name.
    EXPECT_EQ(requestsTo(leaguePath(withZero)), 1);
}

TEST_F(LeagueRoadTest, AFetchWithoutKnownWarsSendsNoKnownKeyAndA404OfAnotherReasonFails)
{
    const auto reply = await(repo->fetchLeague(inLeague, {}));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(json::readText(reply->group.root(), "season"), QStringLiteral("2026-12"));
    EXPECT_EQ(reply->fetchedAt, kAt);
    // Made-up tags are enough here, as only the query that goes out is checked.
    ASSERT_TRUE(await(repo->fetchLeague(inLeague, {QStringLiteral("#A"), QStringLiteral("#B")})).has_value());
    // Taken before the two fetches below, so it holds just the request without known wars and the
    // one with them.
    const QList<testsupport::LoggedRequest> log = testsupport::requestLog();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].query.isEmpty());
    EXPECT_EQ(QUrlQuery(log[1].query).queryItemValue(QStringLiteral("known"), QUrl::FullyDecoded),
              QStringLiteral("#A,#B"));
    // Not being in a league is an ordinary empty result, while the 404 for an unknown clan must
    // surface as an exception.
    EXPECT_FALSE(await(repo->fetchLeague(noLeague, {})).has_value());
    // An unknown clan: 404 with the reason CLAN_NOT_FOUND.
    EXPECT_TRUE(testsupport::failsWith<ApiException>(repo->fetchLeague(QStringLiteral("#QQQQQQQQ"), {})));
}

TEST_F(LeagueRoadTest, HostileRepliesNeverReplaceTheStoredSeason)
{
    ASSERT_TRUE(open(inLeague).snapshot.has_value());
    const QString name = QStringLiteral("cwl.") + fileKey(inLeague) + QStringLiteral(".2026-12.json");
    // The bytes every later reply is measured against. Comparing the whole file also catches a
    // rewrite that would still read as the same season.
    const QByteArray stored = fileBytes(name);
    const QList<CwlStanding> table = CwlAnalyzer::standings((*await(repo->cachedLeague(inLeague))).data());
    const std::string path = leaguePath(inLeague).toStdString();
    // A page instead of JSON, nulls in place of values, a cut-off reply, a 20 MiB body and a
    // server error. Each must be reported as an error and still hand back the stored season.
    const std::vector<json::Ordered> failing = {
        {{"path", path}, {"body", "html"}},
        {{"path", path}, {"mangle", "nulls"}},
        {{"path", path}, {"mangle", "truncate"}},
        {{"path", path}, {"body", "size"}, {"size", 20 * 1024 * 1024}},
        {{"path", path}, {"status", 500}, {"message", "boom"}},
    };
    for (const json::Ordered &scenario : failing) {
        testsupport::addScenario(scenario);
        const LeagueOpen out = open(inLeague);
        EXPECT_NE(out.error, nullptr) << json::dump(scenario);
        ASSERT_TRUE(out.snapshot.has_value());
        EXPECT_EQ(fileBytes(name), stored) << json::dump(scenario);
    }
    // A blank reply says "not in a league", which a season of this month outweighs.
    testsupport::addScenario({{"path", path}, {"body", "blank"}});
    const LeagueOpen blank = open(inLeague);
    // Neither the answer nor the disk may turn to "not in a league": no marker file may appear
    // beside the season.
    EXPECT_FALSE(blank.notInLeague);
    EXPECT_EQ(fileBytes(name), stored);
    EXPECT_FALSE(
        QFile::exists(folder() + QStringLiteral("/cwl.") + fileKey(inLeague) + QStringLiteral(".none.json")));

    // Replies that still read as the season may be stored, but give the same table.
    for (const char *mangle : {"numbersAsText", "duplicateKeys"}) {
        testsupport::addScenario({{"path", path}, {"mangle", mangle}});
        const LeagueOpen out = open(inLeague);
        ASSERT_TRUE(out.snapshot.has_value()) << mangle;
        const QList<CwlStanding> again = CwlAnalyzer::standings(out.snapshot->data());
        // Stops here on a different length, since the loop below indexes both tables by the same
        // position.
        ASSERT_EQ(again.size(), table.size()) << mangle;
        for (qsizetype i = 0; i < table.size(); ++i) {
            EXPECT_EQ(again[i].clan.tag, table[i].clan.tag) << mangle;
            EXPECT_EQ(again[i].points, table[i].points) << mangle;
            EXPECT_EQ(again[i].results, table[i].results) << mangle;
        }
        EXPECT_EQ(out.snapshot->data().wars().size(), 12) << mangle;
    }
}

// The league's wars at an earlier instant are no change of theirs: a clock set back (as a test
// stopping it in the past after a reset does) pushes nothing, and the store stays as it was.
TEST_F(LeagueRoadTest, ALiveClockSetBackPushesNoLeagueWar)
{
    // A stored season must exist first; without one, an unchanged store would prove nothing.
    ASSERT_TRUE(open(inLeague).snapshot.has_value());
    // A reference to the live notifier, so each value() below reads the current count, which is
    // compared with the copy in before.
    IntNotifier &revision = repo->leagueStore().revision();
    const qint64 before = revision.value();
    // Waits until the service reports having looked at the league at exactly this instant. Setting
    // the clock alone is not enough, as the look comes later.
    const auto seen = [](const QDateTime &at) {
        return spinUntil([&] {
            const json::Document log = testsupport::getControl(QStringLiteral("/_control/live-hub/log"));
            return QDateTime::fromString(json::readText(log.root(), "leagueSeenAt"), Qt::ISODateWithMs) == at;
        });
    };
    // Six hours on first, so that going back to kAt moves the round's wars back to fewer attacks.
    const QDateTime later = kAt.addSecs(6 * 3600);
    // Moved forward before anyone listens, so this change is not among the wars heard.
    testsupport::setLiveClock(later);
    ASSERT_TRUE(seen(later));
    std::vector<LiveWar> heard;
    const auto stop = repo->watchLiveWar(inLeague, [&heard](const LiveWar &war) { heard.push_back(war); });
    ASSERT_TRUE(spinUntil([&] { return repo->liveHubConnected().value(); }));
    // Being connected does not yet mean being subscribed. Waiting until the service has logged the
    // Subscribe message makes the silence below count: a push sent earlier would have been missed,
    // and the test would pass for the wrong reason.
    ASSERT_TRUE(spinUntil([&] {
        const json::Document log = testsupport::getControl(QStringLiteral("/_control/live-hub/log"));
        for (const json::Element c : json::objects(json::member(log.root(), "connections"))) {
            for (const json::Element m : json::elements(json::member(c, "received"))) {
                if (json::textForm(m).contains(QLatin1String("Subscribe")))
                    return true;
            }
        }
        return false;
    }));

    testsupport::setLiveClock(kAt);
    ASSERT_TRUE(seen(kAt));
    // A push would be sent at that look; give it a moment to arrive.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(revision.value(), before);
    stop();
}

TEST_F(LeagueRoadTest, APushedLeagueWarUpdatesEveryStoredClanOfTheGroupAndARepeatWritesNothing)
{
    // Both clans store their own file, and each file holds the same group's wars.
    ASSERT_TRUE(open(inLeague).snapshot.has_value());
    ASSERT_TRUE(open(groupMate).snapshot.has_value());
    IntNotifier &revision = repo->leagueStore().revision();
    const qint64 before = revision.value();

    // The service looks at its clock once a second; it must have seen this instant before the move.
    ASSERT_TRUE(spinUntil([] {
        const json::Document log = testsupport::getControl(QStringLiteral("/_control/live-hub/log"));
        return QDateTime::fromString(json::readText(log.root(), "leagueSeenAt"), Qt::ISODateWithMs) == kAt;
    }));
    std::vector<LiveWar> heard;
    // Only one clan is watched, yet the stored season of the other must be updated as well.
    const auto stop = repo->watchLiveWar(inLeague, [&heard](const LiveWar &war) { heard.push_back(war); });
    ASSERT_TRUE(spinUntil([&] { return repo->liveHubConnected().value(); }));
    // The subscription must have reached the service before its clock moves, or the single push
    // would be lost and the wait below would time out.
    ASSERT_TRUE(spinUntil([&] {
        const json::Document log = testsupport::getControl(QStringLiteral("/_control/live-hub/log"));
        for (const json::Element c : json::objects(json::member(log.root(), "connections"))) {
            for (const json::Element m : json::elements(json::member(c, "received"))) {
                if (json::textForm(m).contains(QLatin1String("Subscribe")))
                    return true;
            }
        }
        return false;
    }));

    // Six hours later the round's war has more attacks: the service pushes it, and only it.
    testsupport::setLiveClock(kAt.addSecs(6 * 3600));
    // Waits for both effects, since the listener is called before the store has done its work.
    ASSERT_TRUE(spinUntil([&] { return !heard.empty() && revision.value() > before; }));
    ASSERT_EQ(heard.size(), 1u);
    // A copy, not a reference: the second push makes the vector grow, which may move its elements.
    const LiveWar pushed = heard.front();
    EXPECT_TRUE(pushed.isLeague());
    EXPECT_EQ(pushed.round, 2);
    EXPECT_EQ(pushed.season, QStringLiteral("2026-12"));
    // One step for the whole push, although two files change.
    EXPECT_EQ(revision.value(), before + 1);

    const QString warTag = cwl_analyzer::normalizeTag(pushed.warTag);
    const qint64 pushedStars = pushed.clan.stars;
    // Both files hold this war under the same tag, so the watched clan's side can be checked in
    // either.
    for (const QString &tag : {inLeague, groupMate}) {
        const auto snapshot = await(repo->cachedLeague(tag));
        ASSERT_TRUE(snapshot.has_value());
        const CwlData data = snapshot->data();
        const CwlWar *war = data.war(warTag);
        ASSERT_NE(war, nullptr) << tag.toStdString();
        EXPECT_EQ(war->side(inLeague)->stars, pushedStars) << tag.toStdString();
        // The push lacks the badges and the received attacks: the stored ones stay.
        EXPECT_TRUE(war->side(inLeague)->badge.has_value());
        EXPECT_GT(war->side(inLeague)->clanLevel, 0);
        // The first side's members are searched for a received attack, which only the stored copy
        // can supply, so finding one shows that the push was merged and did not replace the war.
        const bool defended =
            std::any_of(war->clan.members.begin(), war->clan.members.end(),
                        [](const CwlWarMember &m) { return m.bestOpponentAttack.has_value(); });
        EXPECT_TRUE(defended);
    }
    const QString nameA = QStringLiteral("cwl.") + fileKey(inLeague) + QStringLiteral(".2026-12.json");
    const QString nameB = QStringLiteral("cwl.") + fileKey(groupMate) + QStringLiteral(".2026-12.json");
    // Read after the first push has been stored, so these are the updated files that the repeat
    // must leave alone.
    const QByteArray a = fileBytes(nameA), b = fileBytes(nameB);

    // The same war pushed again writes nothing and wakes nobody.
    const json::Document again = *pushed.leagueJson;
    const json::Document reply = testsupport::postControl(
        QStringLiteral("/_control/live-hub/push"),
        {{"tag", inLeague.toStdString()}, {"war", json::Ordered::parse(again.compact())}});
    // Confirms that the push went to the one open connection; otherwise unchanged files would
    // prove nothing.
    ASSERT_EQ(json::readInt(reply.root(), "delivered"), 1);
    // The watcher does hear the repeat. It is the store that must recognise it, keeping its
    // revision and its files.
    ASSERT_TRUE(spinUntil([&] { return heard.size() == 2; }));
    // Give the store's work a moment to settle (it runs after the listeners).
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_EQ(revision.value(), before + 1);
    EXPECT_EQ(fileBytes(nameA), a);
    EXPECT_EQ(fileBytes(nameB), b);
    stop();
}

// Runs at the present time instead of kAt, with a repository made in the test itself.
class PlayerSeasonsTest : public testsupport::RoadFixture {
protected:
    PlayerSeasonsTest() : RoadFixture(QDateTime::currentDateTime()) {}
};

TEST_F(PlayerSeasonsTest, APlayersLeagueWarsGroupIntoSeasonsOfTheServicesRecords)
{
    StatsRepository repo;
    // The player is taken from the service's own member list, so the test does not depend on a
    // fixed player tag.
    const json::Document profile = await(repo.api().get(QStringLiteral("/clans/%232PQ8/profile")));
    const auto members = json::objects(json::member(profile.root(), "memberList"));
    ASSERT_FALSE(members.empty());
    const QString player = json::readText(members[0], "tag");
    const QList<CwlPastSeason> seasons = await(repo.getPlayerLeagueSeasons(player, QString()));
    ASSERT_FALSE(seasons.isEmpty());
    for (qsizetype i = 0; i < seasons.size(); ++i) {
        if (i > 0) {
            // Year and month become one number, so that years compare rightly: 202701 is above
            // 202612. Strictly greater means newest first, with no month appearing twice.
            EXPECT_GT(seasons[i - 1].year * 100 + seasons[i - 1].month,
                      seasons[i].year * 100 + seasons[i].month);
        }
        for (const CwlPastWar &w : seasons[i].wars) {
            // Each war must sit under the month of its own timestamp, and a league war allows a
            // player one attack at most.
            EXPECT_EQ(w.timestamp.date().month(), seasons[i].month);
            EXPECT_FALSE(w.opponentClanName.isEmpty());
            EXPECT_LE(w.attacks, 1);
        }
    }
    // An older shown season reaches further back, never less far.
    const QList<CwlPastSeason> older = await(repo.getPlayerLeagueSeasons(player, QStringLiteral("2026-10")));
    EXPECT_GE(older.size(), seasons.size());
}

} // namespace

} // namespace league_road_test
