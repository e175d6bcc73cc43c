/*
 * Tests the update notice: whether an update is offered, how snoozing it is stored, and which
 * store link is opened. StoreUpdate is used through static calls, so its inputs are replaced from
 * outside by overrides for preferences, launcher and clock. The version on offer is set directly
 * through available(), which makes snoozing testable on a build that finds no update itself.
 */
#include "core/app_config.h"
#include "services/store_update.h"
#include "core/time/clock.h"
#include "platform/memory_preferences_store.h"
#include "platform/url_launcher.h"
#include "support/await_task.h"
#include "support/recorded_usage.h"

#include <gtest/gtest.h>

#include <QObject>

namespace store_update_test {

namespace {

class StoreUpdateTest : public ::testing::Test {
protected:
    // The available version is shared by the whole process and would otherwise carry over into the
    // next test.
    void TearDown() override { StoreUpdate::available().setValue(std::nullopt); }

    QStringList newActions() const { return m_before.since(); }

    const testsupport::ActionMark m_before;
    // Each override is declared after the object it refers to, so it is undone before that object
    // is destroyed.
    MemoryPreferencesStore store;
    ScopedPreferencesOverride prefsOverride{store};
    RecordingUrlLauncher launcher;
    ScopedUrlLauncherOverride launcherOverride{launcher};
};

TEST_F(StoreUpdateTest, OnThisBuildNoUpdateIsOfferedAndSnoozingWritesNothing)
{
    EXPECT_FALSE(testsupport::await(StoreUpdate::check()));
    EXPECT_EQ(StoreUpdate::available().value(), std::nullopt);
    EXPECT_FALSE(StoreUpdate::mandatory());

    testsupport::await(StoreUpdate::snoozeCurrent());
    EXPECT_EQ(store.writeCount(), 0);
    EXPECT_FALSE(store.contains(StoreUpdate::kSnoozeKey));
}

TEST_F(StoreUpdateTest, SnoozingAnAvailableVersionStoresItsCodeAndTheMoment)
{
    ManualClock clock(1'780'000'000'123);
    ScopedClockOverride clockOverride(clock);
    int changed = 0;
    QObject changedScope; // ends the connection with the test
    QObject::connect(&StoreUpdate::available(), &AvailableUpdate::changed, &changedScope, [&] { ++changed; });
    StoreUpdate::available().setValue(42);
    StoreUpdate::available().setValue(42);
    // The second setValue(42) changes nothing and must not signal.
    EXPECT_EQ(changed, 1);

    testsupport::await(StoreUpdate::snoozeCurrent());
    EXPECT_EQ(store.getString(StoreUpdate::kSnoozeKey), QStringLiteral("42|1780000000123"));

    store.setFailWrites(true); // a failed write is swallowed
    EXPECT_NO_THROW(testsupport::await(StoreUpdate::snoozeCurrent()));
}

TEST_F(StoreUpdateTest, TheStorePageOpensTheStoreAppFirstAndTheWebPageOnlyWhenRefused)
{
    const QUrl app(AppConfig::storeAppUrl());
    const QUrl web(AppConfig::storeWebUrl());
    EXPECT_EQ(app.scheme(), QStringLiteral("market"));
    EXPECT_EQ(web.path(), QStringLiteral("/store/apps/details"));

    testsupport::await(StoreUpdate::openStorePage());
    EXPECT_EQ(launcher.opened(), QList<QUrl>{app});

    launcher.clear();
    launcher.setAnswer(false);
    testsupport::await(StoreUpdate::openStorePage());
    EXPECT_EQ(launcher.opened(), (QList<QUrl>{app, web}));

    // Without an in-place update allowed, update opens the store page too.
    launcher.clear();
    // clear() empties the list but keeps the refusal set above, so the web page is tried here as
    // well.
    testsupport::await(StoreUpdate::update());
    EXPECT_EQ(launcher.opened(), (QList<QUrl>{app, web}));

    // Three requests give three records, although five links were launched: the fallback to the
    // web page is not recorded separately.
    EXPECT_EQ(newActions().filter(QStringLiteral("external_open")),
              QStringList(3, QStringLiteral("external_open:store")));
}

} // namespace

} // namespace store_update_test
