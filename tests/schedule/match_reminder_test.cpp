// The reminder toggle of a match: each outcome of the reminder service as its snack bar and usage
// action, shown in the window even when the control that asked is gone.

#include "ui/sheets/upcoming_match_streams.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "platform/local_notifications.h"
#include "platform/memory_preferences_store.h"
#include "platform/preferences_store.h"
#include "services/match_reminders.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "support/await_task.h"
#include "support/overlay_window.h"
#include "support/recorded_usage.h"

#include <gtest/gtest.h>

namespace match_reminder_test {

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(20, 0), Qt::UTC);

// A negative offset gives a match that has begun: with kNow at 20:00, -60 means 19:59 and 3600
// means 21:00.
UpcomingMatch matchAt(const QString &id, qint64 secsFromNow)
{
    UpcomingMatch m;
    m.matchId = id;
    m.startsAt = kNow.addSecs(secsFromNow);
    m.teamA = QStringLiteral("Alfa");
    m.teamB = QStringLiteral("Beta");
    return m;
}

class MatchReminderTest : public ::testing::Test, protected testsupport::OverlayWindow {
protected:
    void SetUp() override
    {
        MatchReminders::resetForTesting();
        L10n::setLang(QStringLiteral("en"));
        showWindow({600, 500});
    }
    void TearDown() override
    {
        // The window goes first, so its widgets are gone before the reminder state is reset.
        window.reset();
        MatchReminders::resetForTesting();
        L10n::setLang(QStringLiteral("pt"));
    }

    // The snack bar shown after toggling from a control that is deleted while the toggle waits.
    QString toggleFromGoneControl(const UpcomingMatch &match)
    {
        auto *control = new QWidget(content);
        // A QCoro task starts running at once, so toggle() has already used the control up to its
        // first wait.
        QCoro::Task<void> task = UpcomingMatchReminder::toggle(control, match);
        // Deleted before the await, so the rest of the toggle, including the snack bar, must
        // manage without the control.
        delete control;
        testsupport::await(std::move(task));
        SnackBar *snack = host->currentSnack();
        // No snack bar gives an empty text, which fails the comparisons in the tests.
        return snack ? snack->text() : QString();
    }

    // Order matters in these members: clock and store come before the overrides that refer to
    // them, and so are destroyed after them.
    ManualClock clock{kNow};
    ScopedClockOverride clockOverride{clock};
    MemoryPreferencesStore store;
    ScopedPreferencesOverride prefsOverride{store};
};

} // namespace

TEST_F(MatchReminderTest, OnThisBuildAComingMatchIsNotAllowedAndABegunOneHasStarted)
{
    // No notification service is installed here, so the first toggle meets the build's own.
    // Neither refusal may record a usage action.
    testsupport::ActionMark mark;
    EXPECT_EQ(toggleFromGoneControl(matchAt(QStringLiteral("m1"), 3600)),
              QStringLiteral("Notifications are not allowed. Enable them in the device settings."));
    EXPECT_EQ(toggleFromGoneControl(matchAt(QStringLiteral("m2"), -60)), QStringLiteral("The match has already started."));
    EXPECT_TRUE(mark.since().isEmpty());
}

TEST_F(MatchReminderTest, WithPermissionTheToggleSetsAndCancelsAndRecordsBoth)
{
    RecordingNotifications granting;
    LocalNotifications::setCurrent(&granting);
    testsupport::ActionMark mark;
    const UpcomingMatch ahead = matchAt(QStringLiteral("m3"), 3600);
    // The same match is toggled twice: the first call sets the reminder, and the second finds it
    // set and cancels it.
    EXPECT_EQ(toggleFromGoneControl(ahead), QStringLiteral("You will be notified 10 min before."));
    EXPECT_EQ(toggleFromGoneControl(ahead), QStringLiteral("Reminder canceled."));
    EXPECT_EQ(mark.since(), (QStringList{QStringLiteral("notifications:on"), QStringLiteral("notifications:off")}));
    // The installed pointer refers to a local, so it is taken back before that object goes out of
    // scope.
    LocalNotifications::setCurrent(nullptr);
}

TEST_F(MatchReminderTest, AFailingReminderServiceSaysTheReminderCouldNotBeCreated)
{
    RecordingNotifications failing;
    // Makes preparation fail, which must end in a message to the user and not in an exception out
    // of the awaited task.
    failing.setFailPrepare(true);
    LocalNotifications::setCurrent(&failing);
    testsupport::ActionMark mark;
    EXPECT_EQ(toggleFromGoneControl(matchAt(QStringLiteral("m4"), 3600)), QStringLiteral("Could not create the reminder."));
    EXPECT_TRUE(mark.since().isEmpty());
    LocalNotifications::setCurrent(nullptr);
}

} // namespace match_reminder_test
