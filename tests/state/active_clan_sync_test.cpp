/*
 * Checks how the clan selection in the global filters drives the active saved clan, and which name
 * is shown for the current scope. The fixture builds the filters and the clan store over one
 * in-memory preferences store and joins them with ActiveClanSync. Tests change the filters, call
 * sync() by hand and read back the active tag and the change signals counted by the fixture. The
 * naming tests skip sync() and pass both states straight to clanScopeName().
 */
#include "core/time/clock.h"
#include "platform/memory_preferences_store.h"
#include "state/active_clan_sync.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <optional>

namespace active_clan_sync_test {

using testsupport::await;

namespace {

const QDateTime kNow(QDate(2026, 3, 18), QTime(15, 30));

// A clan store holding "#ABC0" named "Alpha", "#DEF1" without a name and the hidden "#GHI2", with
// "#DEF1" active, next to global filters over the same preferences.
class ActiveClanSyncTest : public ::testing::Test {
protected:
    // The order of these members matters: each is built after those it refers to and destroyed
    // before them.
    ManualClock clock{kNow};
    ScopedClockOverride useClock{clock};
    MemoryPreferencesStore prefs;
    FilterState filters{prefs};
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    ActiveClanSync activeSync{filters, clans};
    int notifications = 0;
    // Copied from the store inside the signal handler, since the automatic flag is set only while
    // the change is being announced and reads false once sync() has returned.
    bool notifiedAutomatic = false;

    void SetUp() override
    {
        clans.add(QStringLiteral("#ABC0"), QStringLiteral("Alpha"));
        clans.add(QStringLiteral("#DEF1"));
        clans.add(QStringLiteral("#GHI2"), QStringLiteral("Ghost"), 0, QString(), /*shown=*/false);
        clans.select(QStringLiteral("#DEF1"));
        // Connected after the entries are added and "#DEF1" is selected, so the count starts at 0
        // for the test itself. The handler captures the fixture, which owns the sender and so
        // outlives the connection.
        QObject::connect(&clans, &SavedTagsState::changed, [this] {
            ++notifications;
            notifiedAutomatic = clans.automatic();
        });
    }
};

// Handed to clanScopeName() as the wording for several clans: a count of 2 gives "2 clans".
QString clansLabel(int count)
{
    return QStringLiteral("%1 clans").arg(count);
}

} // namespace

TEST_F(ActiveClanSyncTest, SelectsTheOneSelectedSavedClanNormalisedAndMarkedAutomatic)
{
    // Normalising adds the "#", turns the letters to upper case and the letter O into a zero, so
    // "abco" matches the saved "#ABC0".
    filters.selectedClans = {QStringLiteral("abco")};
    activeSync.sync();
    EXPECT_EQ(clans.activeTag(), QStringLiteral("#ABC0"));
    EXPECT_EQ(notifications, 1);
    EXPECT_TRUE(notifiedAutomatic);
    EXPECT_FALSE(clans.automatic());
}

TEST_F(ActiveClanSyncTest, AHiddenEntryCountsAsSaved)
{
    // toggleClan() returns a task, so it is awaited to have the selection in place before sync()
    // reads it.
    await(filters.toggleClan(QStringLiteral("ghi2")));
    activeSync.sync();
    EXPECT_EQ(clans.activeTag(), QStringLiteral("#GHI2"));
    EXPECT_TRUE(notifiedAutomatic);
}

TEST_F(ActiveClanSyncTest, LeavesTheActiveClanAloneUnlessExactlyOneSavedClanIsSelected)
{
    struct Case {
        const char *name;
        QStringList selected;
        bool allClans;
    };
    // All rows expect "#DEF1" to stay active. "#ABC0" alone would normally take over, as the first
    // test shows, but not while every clan is in scope.
    const Case cases[] = {
        {"the selected clan is already active", {QStringLiteral("#def1")}, false},
        {"the selected clan is not saved", {QStringLiteral("#ZZZ9")}, false},
        {"two clans are selected", {QStringLiteral("#ABC0"), QStringLiteral("#GHI2")}, false},
        {"every clan is in scope", {QStringLiteral("#ABC0")}, true},
        {"no clan is selected", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        filters.selectedClans = c.selected;
        filters.allClans = c.allClans;
        // The fixture serves all rows, so the count is cleared for each. The active clan needs no
        // reset, because no row may change it.
        notifications = 0;
        activeSync.sync();
        EXPECT_EQ(clans.activeTag(), QStringLiteral("#DEF1"));
        EXPECT_EQ(notifications, 0);
    }
}

TEST_F(ActiveClanSyncTest, ScopeNameFollowsTheSelectionThenTheActiveClan)
{
    struct Case {
        const char *name;
        QStringList selected;
        bool allClans;
        QString active;
        QString expected;
    };
    // Two or more selected clans give a count, even with every clan in scope or an unsaved tag
    // among them. A single selected clan gives its saved name, or its normalised tag when it has
    // none. Without a selection the active clan is named by the same rule.
    const Case cases[] = {
        {"two selected clans",
         {QStringLiteral("#ABC0"), QStringLiteral("#DEF1")},
         false,
         QStringLiteral("#ABC0"),
         QStringLiteral("2 clans")},
        {"three selected clans with every clan in scope",
         {QStringLiteral("#ABC0"), QStringLiteral("#DEF1"), QStringLiteral("#ZZZ9")},
         true,
         QStringLiteral("#ABC0"),
         QStringLiteral("3 clans")},
        {"one selected named clan, normalised",
         {QStringLiteral("abco")},
         false,
         QStringLiteral("#DEF1"),
         QStringLiteral("Alpha")},
        {"one selected hidden clan",
         {QStringLiteral("#GHI2")},
         false,
         QStringLiteral("#DEF1"),
         QStringLiteral("Ghost")},
        {"one selected clan without a name",
         {QStringLiteral("#def1")},
         false,
         QStringLiteral("#ABC0"),
         QStringLiteral("#DEF1")},
        {"one selected clan that is not saved",
         {QStringLiteral("zzz9")},
         false,
         QStringLiteral("#ABC0"),
         QStringLiteral("#ZZZ9")},
        {"no selection, a named active clan", {}, false, QStringLiteral("#ABC0"), QStringLiteral("Alpha")},
        {"no selection with every clan in scope", {}, true, QStringLiteral("#ABC0"), QStringLiteral("Alpha")},
        {"no selection, an active clan without a name",
         {},
         false,
         QStringLiteral("#DEF1"),
         QStringLiteral("#DEF1")},
        {"no selection, an active tag without an entry",
         {},
         false,
         QStringLiteral("#QQQ1"),
         QStringLiteral("#QQQ1")},
        {"no selection, an empty active tag", {}, false, QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        filters.selectedClans = c.selected;
        filters.allClans = c.allClans;
        // Sets the active clan directly, and "#QQQ1" shows that a tag without a saved entry can be
        // active too.
        clans.select(c.active);
        EXPECT_EQ(clanScopeName(filters, clans, clansLabel), c.expected);
    }
}

TEST(ClanScopeName, IsEmptyWithoutSelectionOrActiveClan)
{
    MemoryPreferencesStore prefs;
    FilterState filters(prefs);
    SavedTagsState clans(prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems);
    // The table above selects a tag in each row. Here nothing was ever selected, so the optional
    // itself is empty.
    ASSERT_FALSE(clans.activeTag().has_value());
    EXPECT_EQ(clanScopeName(filters, clans, clansLabel), QString());
}

} // namespace active_clan_sync_test
