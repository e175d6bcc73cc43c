/*
 * Checks how a match reminder is switched on and off, saved and announced, under a hand-set clock,
 * an in-memory preference store and, in the derived fixture, a recorder in place of the platform's
 * notifications. MatchReminders keeps its state behind static calls, so the base fixture resets it
 * before and after each test, while the scoped overrides stay in force. A test sets the clock or a
 * failure switch, awaits a toggle, then compares the result, the ids, the stored JSON and the
 * recorded schedule. The notification id depends on the match id alone, so its test needs no
 * fixture.
 */
#include "core/l10n.h"
#include "services/match_reminders.h"
#include "core/time/clock.h"
#include "platform/local_notifications.h"
#include "platform/memory_preferences_store.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QObject>

namespace match_reminders_test {

namespace {

// A fixed local moment; the match starts relative to it.
// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    // The odd seconds and the 250 ms make a loss of precision visible: one hour later must be
    // stored as 15:07:09.250.
    return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 250));
}

UpcomingMatch matchAt(const QString &id, qint64 secsFromNow)
{
    UpcomingMatch match;
    match.matchId = id;
    match.startsAt = localNow().addSecs(secsFromNow);
    match.teamA = QStringLiteral("Alfa");
    match.teamB = QStringLiteral("Beta");
    return match;
}

// Waits for the asynchronous toggle to finish, so the checks that follow see its final effect on
// the ids, the store and the notifications.
ReminderResult toggle(const UpcomingMatch &match)
{
    return testsupport::await(MatchReminders::toggle(match));
}

class MatchRemindersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reminder state outlives a test object. An id left on by an earlier test would turn the
        // first toggle here into a switch-off.
        MatchReminders::resetForTesting();
        L10n::setLang(QStringLiteral("en"));
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so this reset still happens
        // under the clock and store overrides.
        MatchReminders::resetForTesting();
        L10n::setLang(QStringLiteral("pt"));
    }

    // Each override is declared after the object it refers to. Members are destroyed in reverse
    // order, so the override ends before its clock or store goes away.
    ManualClock clock{localNow()};
    ScopedClockOverride clockOverride{clock};
    MemoryPreferencesStore store;
    ScopedPreferencesOverride prefsOverride{store};
};

// Without the recorder the platform's own notifications answer, and on this build they grant
// nothing. A begun match must still report started rather than denied, so the start time decides
// before the permission does.
TEST_F(MatchRemindersTest, OnThisBuildAComingMatchIsDeniedABegunOneStartedAndNothingChanges)
{
    int idsChanged = 0;
    QObject idsChangedScope; // ends the connection with the test
    QObject::connect(&MatchReminders::ids(), &ReminderIds::changed, &idsChangedScope, [&] { ++idsChanged; });
    EXPECT_EQ(toggle(matchAt(QStringLiteral("m1"), 3600)), ReminderResult::denied);
    EXPECT_EQ(toggle(matchAt(QStringLiteral("m2"), -60)), ReminderResult::started);
    // A start equal to the current moment already counts as begun; only a later one can get a
    // reminder.
    EXPECT_EQ(toggle(matchAt(QStringLiteral("m3"), 0)), ReminderResult::started);
    EXPECT_TRUE(MatchReminders::ids().value().isEmpty());
    EXPECT_FALSE(MatchReminders::isOn(QStringLiteral("m1")));
    EXPECT_EQ(idsChanged, 0);
    // A refused toggle must not even write an unchanged value, hence the count of writes besides
    // the look at the keys.
    EXPECT_EQ(store.writeCount(), 0);
    EXPECT_TRUE(store.keys().isEmpty());
}

// Adds a recorder that grants permission unless a test says otherwise. The base members are built
// first, so clock and store are already overridden when it takes over.
class GrantedRemindersTest : public MatchRemindersTest {
protected:
    RecordingNotifications notifications;
    ScopedNotificationsOverride notificationsOverride{notifications};
};

// The lead is 600 seconds. A start 601 s away fires after 601 - 600 = 1 s with the ten-minute
// text. At 600 s the early moment would be now, which is not in the future, so the reminder moves
// to the start and its text changes too.
TEST_F(GrantedRemindersTest, FiresTenMinutesBeforeTheStartOrAtTheStartWhenThatIsCloser)
{
    const struct {
        qint64 startsIn;
        qint64 firesIn;
        const char *text;
    } cases[] = {
        {300, 300, "Starting now"},
        {600, 600, "Starting now"},
        {601, 1, "Starts in 10 min"},
        {3600, 3000, "Starts in 10 min"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.startsIn);
        MatchReminders::resetForTesting();
        const QString id = QStringLiteral("match-") + QString::number(c.startsIn);
        const UpcomingMatch match = matchAt(id, c.startsIn);
        // The recorder lives through the whole loop, so each case checks for one more entry than
        // before instead of a fixed count.
        const qsizetype before = notifications.scheduled().size();

        ASSERT_EQ(toggle(match), ReminderResult::on);
        ASSERT_EQ(notifications.scheduled().size(), before + 1);
        const RecordingNotifications::Scheduled &s = notifications.scheduled().last();
        EXPECT_EQ(s.id, MatchReminders::notificationId(id));
        // QDateTime compares instants, so a local expected value can equal a UTC one. The check of
        // the time spec below is what pins the UTC form.
        EXPECT_EQ(s.at, localNow().addSecs(c.firesIn));
        EXPECT_EQ(s.at.timeSpec(), Qt::UTC);
        EXPECT_EQ(s.text, QString::fromUtf8(c.text));
        EXPECT_EQ(s.channelName, QStringLiteral("Match reminders"));
        EXPECT_EQ(s.channelDescription, QStringLiteral("Heads-up before scheduled matches"));
        EXPECT_TRUE(MatchReminders::isOn(id));
    }
}

TEST_F(GrantedRemindersTest, TextsFollowTheLanguage)
{
    const struct {
        const char *lang;
        const char *soon;
        const char *now;
        const char *channel;
    } cases[] = {
        {"pt", "Começa em 10 min", "Começando agora", "Lembretes de partidas"},
        {"es", "Empieza en 10 min", "Empezando ahora", "Recordatorios de partidas"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lang);
        MatchReminders::resetForTesting();
        L10n::setLang(QString::fromUtf8(c.lang));
        // An hour leaves room for the ten-minute lead, so this one gets the "soon" text; the match
        // 60 s away below is inside the lead and gets the "now" text.
        ASSERT_EQ(toggle(matchAt(QStringLiteral("late"), 3600)), ReminderResult::on);
        ASSERT_EQ(toggle(matchAt(QStringLiteral("soon"), 60)), ReminderResult::on);
        const auto &all = notifications.scheduled();
        ASSERT_GE(all.size(), 2);
        // The last two entries belong to this language, in toggle order; earlier ones may come
        // from the previous round.
        EXPECT_EQ(all[all.size() - 2].text, QString::fromUtf8(c.soon));
        EXPECT_EQ(all.last().text, QString::fromUtf8(c.now));
        EXPECT_EQ(all.last().channelName, QString::fromUtf8(c.channel));
    }
    // The loop ended with Spanish, so the last recorded entry carries the Spanish description.
    EXPECT_EQ(notifications.scheduled().last().channelDescription,
              QStringLiteral("Aviso antes de las partidas de la agenda"));
}

// The stored value is one JSON object from match id to start time. The time is local, without an
// offset, and the keys keep the order of the toggles: b comes before a.
TEST_F(GrantedRemindersTest, SavesEachReminderAsLocalStartWithMillisecondsAndNotifiesTheIds)
{
    int idsChanged = 0;
    QObject idsChangedScope; // ends the connection with the test
    QObject::connect(&MatchReminders::ids(), &ReminderIds::changed, &idsChangedScope, [&] { ++idsChanged; });
    ASSERT_EQ(toggle(matchAt(QStringLiteral("b"), 3600)), ReminderResult::on);
    ASSERT_EQ(toggle(matchAt(QStringLiteral("a"), 7200)), ReminderResult::on);
    EXPECT_EQ(idsChanged, 2);
    EXPECT_EQ(MatchReminders::ids().value(), (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(store.getString(MatchReminders::kPrefsKey),
              QStringLiteral(R"({"b":"2026-03-05T15:07:09.250","a":"2026-03-05T16:07:09.250"})"));
}

TEST_F(GrantedRemindersTest, ASecondToggleSwitchesOffEvenAfterTheMatchBegan)
{
    const UpcomingMatch match = matchAt(QStringLiteral("m1"), 3600);
    ASSERT_EQ(toggle(match), ReminderResult::on);
    // The clock advances in milliseconds. Two hours put it one hour past the start, yet the toggle
    // must answer off: a reminder that is on is looked up before the start time is judged.
    clock.advance(2 * 3600 * 1000);

    notifications.setFailCancel(true); // a failed cancel still removes the reminder
    EXPECT_EQ(toggle(match), ReminderResult::off);
    EXPECT_FALSE(MatchReminders::isOn(QStringLiteral("m1")));
    // Removing the last reminder writes an empty object; the key itself stays in the store.
    EXPECT_EQ(store.getString(MatchReminders::kPrefsKey), QStringLiteral("{}"));

    notifications.setFailCancel(false);
    // Back before the start, since switching on again would otherwise be refused.
    clock.set(localNow());
    ASSERT_EQ(toggle(match), ReminderResult::on);
    EXPECT_EQ(toggle(match), ReminderResult::off);
    // Just one id is listed, because the recorder does not count the cancel that failed above.
    EXPECT_EQ(notifications.cancelled(), QList<qint32>{MatchReminders::notificationId(QStringLiteral("m1"))});
    // Off for a begun match, then on again is refused as started.
    clock.advance(2 * 3600 * 1000);
    EXPECT_EQ(toggle(match), ReminderResult::started);
}

// Clearing touches only the ids in memory. The saved text stays as it was, and it is not read back
// in afterwards, so isOn stays false.
TEST_F(GrantedRemindersTest, ClearAllForgetsTheRemindersButLeavesThePreferenceAndTheNotifications)
{
    ASSERT_EQ(toggle(matchAt(QStringLiteral("m1"), 3600)), ReminderResult::on);
    const auto saved = store.getString(MatchReminders::kPrefsKey);
    int idsChanged = 0;
    QObject idsChangedScope; // ends the connection with the test
    QObject::connect(&MatchReminders::ids(), &ReminderIds::changed, &idsChangedScope, [&] { ++idsChanged; });

    testsupport::await(MatchReminders::clearAll());
    EXPECT_FALSE(MatchReminders::isOn(QStringLiteral("m1")));
    EXPECT_TRUE(MatchReminders::ids().value().isEmpty());
    EXPECT_EQ(idsChanged, 1);
    EXPECT_EQ(store.getString(MatchReminders::kPrefsKey), saved);
    EXPECT_TRUE(notifications.cancelled().isEmpty());

    // The next reminder starts from the empty map.
    ASSERT_EQ(toggle(matchAt(QStringLiteral("m2"), 3600)), ReminderResult::on);
    // The write replaces the whole object, so the m1 entry that clearing had left in the store
    // disappears here.
    EXPECT_EQ(store.getString(MatchReminders::kPrefsKey),
              QStringLiteral(R"({"m2":"2026-03-05T15:07:09.250"})"));
}

// Scheduling comes before saving: when it fails, neither the ids nor the store may name a reminder
// that will not fire.
TEST_F(GrantedRemindersTest, AFailedScheduleSavesNothingAndADeniedPermissionSchedulesNothing)
{
    notifications.setFailSchedule(true);
    EXPECT_EQ(toggle(matchAt(QStringLiteral("m1"), 3600)), ReminderResult::failed);
    EXPECT_FALSE(MatchReminders::isOn(QStringLiteral("m1")));
    EXPECT_FALSE(store.contains(MatchReminders::kPrefsKey));

    notifications.setFailSchedule(false);
    notifications.setGranted(false);
    EXPECT_EQ(toggle(matchAt(QStringLiteral("m1"), 3600)), ReminderResult::denied);
    // Being empty also shows that the failed attempt above was not recorded as scheduled.
    EXPECT_TRUE(notifications.scheduled().isEmpty());
    EXPECT_FALSE(store.contains(MatchReminders::kPrefsKey));
}

TEST_F(GrantedRemindersTest, InitRunsOnceForAllCallersAndIsRetriedAfterAFailure)
{
    notifications.setFailPrepare(true);
    EXPECT_EQ(toggle(matchAt(QStringLiteral("m1"), 3600)), ReminderResult::failed);
    EXPECT_TRUE(testsupport::failsWith<std::runtime_error>(MatchReminders::init()));
    // The toggle and the direct call each tried to prepare, so a failure is not remembered as the
    // finished result.
    EXPECT_EQ(notifications.prepareCount(), 2);
    EXPECT_FALSE(MatchReminders::isOn(QStringLiteral("m1")));

    notifications.setFailPrepare(false);
    EXPECT_EQ(toggle(matchAt(QStringLiteral("m1"), 3600)), ReminderResult::on);
    testsupport::await(MatchReminders::init());
    EXPECT_EQ(toggle(matchAt(QStringLiteral("m2"), 3600)), ReminderResult::on);
    // Two failures plus one success make three. The later init and the second toggle reuse the
    // successful preparation.
    EXPECT_EQ(notifications.prepareCount(), 3);
}

// FNV-1a in 32 bits with the top bit cleared, which keeps the id non-negative in a qint32. For
// ASCII ids a UTF-16 unit has the same value as the byte, so the usual byte-wise results apply:
// "a" hashes to 3826002220, and less 2147483648 that is 1678518572.
TEST(MatchReminderIds, AreThirtyOneBitFnv1aOfTheUtf16Units)
{
    const struct {
        const char *id;
        qint32 expected;
    } cases[] = {
        {"abc", 440920331},
        {"a", 1678518572},
        {"", qint32(2166136261u & 0x7FFFFFFFu)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(MatchReminders::notificationId(QString::fromUtf8(c.id)), c.expected);
    }
    // With no units to mix in, the start value alone remains: 2166136261 - 2147483648 = 18652613.
    // A null string gives the same id as an empty one.
    EXPECT_EQ(MatchReminders::notificationId(QString()), 18652613);
}

} // namespace

} // namespace match_reminders_test
