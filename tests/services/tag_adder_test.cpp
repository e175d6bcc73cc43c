// Fast adding against the sample service: the 4-second wait on a driven scheduler, the late
// completion of names, levels and rosters, and its guards for entries and objects that went away.

#include "core/json/json_read.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/api_client.h"
#include "data/models/date_period.h"
#include "data/repositories/stats_repository.h"
#include "services/tag_adder.h"
#include "state/saved_tags_state.h"

#include "support/await_task.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>

#include <memory>

namespace tag_adder_test {

namespace {

using testsupport::await;
using testsupport::spinUntil;

// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    return QDateTime(QDate(2026, 12, 15), QTime(12, 0));
}
const QString kClan = QStringLiteral("#2PQ8");

QString encoded(const QString &tag)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(tag));
}

class TagAdderTest : public testsupport::RoadFixture {
protected:
    TagAdderTest() : RoadFixture(localNow()) {}

    void TearDown() override
    {
        // Background completions hold the stores: let them end before the fixture goes.
        EXPECT_TRUE(spinUntil([this] { return !adder || adder->backgroundRunning() == 0; }));
        adder.reset();
        RoadFixture::TearDown();
    }

    // Members of the first clan, as its profile lists them.
    QStringList memberTags()
    {
        const json::Document reply = await(repo.api().get(QStringLiteral("/clans/%232PQ8/profile")));
        QStringList tags;
        for (const auto &member : json::objects(json::member(reply.root(), "memberList")))
            tags.append(json::readText(member, "tag"));
        return tags;
    }

    static void delay(const QString &path, int ms)
    {
        testsupport::addScenario({{"method", "GET"}, {"path", path.toStdString()}, {"delayMs", ms}});
    }

    // Runs the adder's call with the scheduler driven by hand: the network works in real time, the
    // 4-second wait passes only when the test says so.
    void runUntilSaved(QCoro::Task<void> task, SavedTagsState &store, const QString &tag, qint64 advanceMs)
    {
        bool done = false;
        auto runner = [&]() -> QCoro::Task<void> {
            co_await std::move(task);
            done = true;
        };
        auto running = runner();
        // Let the request leave and the service hold it.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        EXPECT_FALSE(done) << "the delayed profile has not answered yet";
        EXPECT_FALSE(store.activeTag() == tag);
        scheduler.advance(advanceMs);
        EXPECT_TRUE(spinUntil([&] { return done; }));
    }

    // Lets requests still under way end in real time before the repository goes.
    static void drain(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        spinUntil([&] { return timer.elapsed() >= ms; });
    }

    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    StatsRepository repo;
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    std::unique_ptr<TagAdder> adder = std::make_unique<TagAdder>(players, repo);
    DatePeriod period = DatePeriod::currentMonth(localNow());
};

std::optional<TagItem> entry(const SavedTagsState &store, const QString &tag)
{
    for (const TagItem &item : store.items())
        if (item.tag == tag)
            return item;
    return std::nullopt;
}

} // namespace

TEST_F(TagAdderTest, AClanWhoseProfileComesInTimeIsSavedUnderItsNameAndItsRosterJoinsThePlayersHidden)
{
    const QStringList members = memberTags();
    ASSERT_FALSE(members.isEmpty());
    await(adder->addClanFast(clans, QStringLiteral(" 2pq8 "), period));
    const std::optional<TagItem> saved = entry(clans, kClan);
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(saved->name.isEmpty());
    EXPECT_NE(saved->name, kClan);
    EXPECT_TRUE(saved->shown);
    EXPECT_EQ(clans.activeTag(), kClan);
    EXPECT_EQ(adder->backgroundRunning(), 1) << "only the roster is left";

    // The roster comes from the forced summary, as hidden entries with the clan's name.
    ASSERT_TRUE(spinUntil([&] { return !players.items().isEmpty(); }));
    const std::optional<TagItem> member = entry(players, tag_form::store(members[0]));
    ASSERT_TRUE(member.has_value());
    EXPECT_FALSE(member->shown);
    EXPECT_EQ(member->clanName, saved->name);
    EXPECT_TRUE(players.visible().isEmpty());
}

TEST_F(TagAdderTest, APlayerAnsweringAfterFiveSecondsAppearsAtFourUnderItsTagAndIsCompletedWithoutStealingTheChoice)
{
    const QStringList members = memberTags();
    ASSERT_GE(members.size(), 2);
    const QString tag = tag_form::store(members[1]);
    players.add(QStringLiteral("#QQQQ"), QStringLiteral("Mine"));
    delay(QStringLiteral("/api/players/") + encoded(tag) + QStringLiteral("/profile"), 5000);

    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        co_await adder->addPlayerFast(players, tag.toLower(), period);
        done = true;
    };
    auto running = runner();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    scheduler.advance(TagAdder::kProfileWaitMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    EXPECT_FALSE(entry(players, tag).has_value()) << "not before the 4 s";

    // The last millisecond of the wait: the entry is there at once, under its own tag, and active.
    scheduler.advance(1);
    EXPECT_TRUE(done);
    ASSERT_TRUE(entry(players, tag).has_value());
    EXPECT_EQ(entry(players, tag)->name, tag);
    EXPECT_EQ(players.activeTag(), tag);
    ASSERT_EQ(adder->backgroundRunning(), 1);

    // The user picks another player before the profile answers.
    players.select(QStringLiteral("#QQQQ"));
    ASSERT_TRUE(spinUntil([&] { return adder->backgroundRunning() == 0; }));
    ASSERT_TRUE(spinUntil([&] { return entry(players, tag)->name != tag; }));
    const TagItem completed = *entry(players, tag);
    EXPECT_FALSE(completed.name.isEmpty());
    EXPECT_GT(completed.thLevel, 0);
    EXPECT_FALSE(completed.clanName.isEmpty());
    EXPECT_EQ(players.activeTag(), QStringLiteral("#QQQQ")) << "the late save keeps the user's choice";
}

TEST_F(TagAdderTest, AClanRemovedBeforeItsLateNameArrivesIsNotBroughtBack)
{
    delay(QStringLiteral("/api/clans/%232PQ8/profile"), 5000);
    runUntilSaved(adder->addClanFast(clans, kClan, period), clans, kClan, TagAdder::kProfileWaitMs);
    ASSERT_TRUE(entry(clans, kClan).has_value());
    EXPECT_EQ(entry(clans, kClan)->name, kClan);
    clans.remove(kClan);
    ASSERT_TRUE(spinUntil([&] { return adder->backgroundRunning() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(clans.items().isEmpty());
    EXPECT_EQ(clans.activeTag(), std::nullopt);
    EXPECT_TRUE(players.items().isEmpty()) << "no roster for a clan that is gone";
}

TEST_F(TagAdderTest, AnAdderThatGoesDuringTheWaitLeavesTheStoresAlone)
{
    delay(QStringLiteral("/api/clans/%232PQ8/profile"), 300);
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        co_await adder->addClanFast(clans, kClan, period);
        done = true;
    };
    auto running = runner();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    adder.reset();
    scheduler.advance(TagAdder::kProfileWaitMs);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_TRUE(clans.items().isEmpty());
    // The profile request itself goes on to its end; nothing is saved when it answers.
    drain(800);
    EXPECT_EQ(testsupport::requestsTo(QStringLiteral("/api/clans/%232PQ8/profile")), 1);
    EXPECT_TRUE(clans.items().isEmpty());
}

TEST_F(TagAdderTest, AnUnknownPlayerKeepsItsTagAsItsName)
{
    const QString tag = QStringLiteral("#2QVJ8YC9");
    testsupport::addScenario({{"method", "GET"}, {"path", "/api/players/%232QVJ8YC9*"}, {"status", 404}, {"count", 5}});
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        co_await adder->addPlayerFast(players, tag, period);
        done = true;
    };
    auto running = runner();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_TRUE(spinUntil([&] { return adder->backgroundRunning() == 0; }));
    ASSERT_TRUE(entry(players, tag).has_value());
    EXPECT_EQ(entry(players, tag)->name, tag);
    EXPECT_EQ(entry(players, tag)->thLevel, 0);
}

} // namespace tag_adder_test
