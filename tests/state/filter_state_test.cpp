/*
 * Checks the filters for period, war type, modality, team size and clans: how they are set,
 * counted, stored, loaded and turned into a list of clans. The setters change the public members,
 * signal and then write, while a test may also assign the members directly, which neither signals
 * nor writes. Periods are worked out from a preset and the clock, so a manual clock has to be in
 * place before a FilterState is built. A load applies the stored values one after another and
 * signals once at the end, so a failure part way leaves the earlier ones applied.
 */
#include "core/time/clock.h"
#include "platform/file_preferences_store.h"
#include "platform/memory_preferences_store.h"
#include "state/filter_state.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

namespace filter_state_test {

using testsupport::await;

namespace {

// Far enough into the month for the month so far, the last 7 days and the last 30 days to be
// different periods, so a mix-up between presets shows.
const QDateTime kNow(QDate(2026, 3, 18), QTime(15, 30));

// The clock and its override are declared before filters because the constructor already works out
// the current month. In another order that period would come from the real clock.
class FilterStateTest : public ::testing::Test {
protected:
    ManualClock clock{kNow};
    ScopedClockOverride useClock{clock};
    MemoryPreferencesStore prefs;
    FilterState filters{prefs};
    int notifications = 0;

    void SetUp() override
    {
        QObject::connect(&filters, &FilterState::changed, [this] { ++notifications; });
    }
    void load() { await(filters.load()); }
};

} // namespace

TEST_F(FilterStateTest, StartsOnTheCurrentMonthComparedWithThePreviousPeriod)
{
    EXPECT_EQ(filters.period, DatePeriod::currentMonth(kNow));
    EXPECT_EQ(filters.comparePeriod(), DatePeriod::currentMonth(kNow).previousPeriod());
    EXPECT_EQ(filters.preset, QStringLiteral("month"));
    EXPECT_TRUE(filters.compareEnabled);
    EXPECT_EQ(filters.warType, WarTypeFilter::all);
    EXPECT_FALSE(filters.modality.has_value());
    EXPECT_FALSE(filters.teamSize.has_value());
    EXPECT_TRUE(filters.selectedClans.isEmpty());
    EXPECT_FALSE(filters.allClans);
    EXPECT_EQ(filters.activeFilterCount(), 0);
    // Building the object stores nothing, so the defaults do not count as a choice of the user.
    EXPECT_EQ(prefs.writeCount(), 0);
}

TEST(FilterStatePersistence, FiltersSurviveInAFileAndLoadIntoANewStore)
{
    ManualClock clock(kNow);
    ScopedClockOverride useClock(clock);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    {
        // This store and its filters end with the scope, so the values checked afterwards come
        // from the file.
        FilePreferencesStore store(path);
        store.load();
        FilterState filters(store);
        await(filters.setPreset(QStringLiteral("7")));
        await(filters.setWarType(WarTypeFilter::league));
        await(filters.setModality(Modality::legend2));
        await(filters.setTeamSize(15));
        // Tags are stored in upper case with a leading hash: "abc" becomes "#ABC" and "#Def"
        // becomes "#DEF".
        await(filters.toggleClan(QStringLiteral("abc")));
        await(filters.toggleClan(QStringLiteral("#Def")));
    }
    FilePreferencesStore reopened(path);
    ASSERT_EQ(reopened.load(), FilePreferencesStore::LoadStatus::Loaded);
    EXPECT_EQ(reopened.getString(FilterState::kPresetKey), QStringLiteral("7"));
    // The stored spellings are part of the file format. War types are written in upper case and
    // modalities in lower case, and changing either would make existing files load differently.
    EXPECT_EQ(reopened.getString(FilterState::kWarTypeKey), QStringLiteral("LEAGUE"));
    EXPECT_EQ(reopened.getString(FilterState::kModalityKey), QStringLiteral("legend2"));
    EXPECT_EQ(reopened.getInt(FilterState::kTeamSizeKey), 15);
    // Nothing here sets the all-clans mode. toggleClan stores it as false along with the
    // selection.
    EXPECT_EQ(reopened.getBool(FilterState::kAllClansKey), false);
    EXPECT_EQ(reopened.getStringList(FilterState::kSelectedClansKey), (QStringList{"#ABC", "#DEF"}));

    FilterState restored(reopened);
    await(restored.load());
    EXPECT_EQ(restored.preset, QStringLiteral("7"));
    EXPECT_EQ(restored.period, DatePeriod::lastDays(7, kNow));
    EXPECT_EQ(restored.comparePeriod(), DatePeriod::lastDays(7, kNow).previousPeriod());
    EXPECT_EQ(restored.warType, WarTypeFilter::league);
    EXPECT_EQ(restored.modality, Modality::legend2);
    EXPECT_EQ(restored.teamSize, 15);
    EXPECT_EQ(restored.selectedClans, (QStringList{"#ABC", "#DEF"}));
    EXPECT_FALSE(restored.allClans);
}

// A filter at its neutral value is stored as a missing key: all war types, no modality, no team
// size and an empty selection remove theirs. The all-clans flag is the exception and stays stored
// as false.
TEST_F(FilterStateTest, AllAndNoneRemoveTheirKeys)
{
    await(filters.setWarType(WarTypeFilter::random));
    await(filters.setModality(Modality::esport));
    await(filters.setTeamSize(5));
    await(filters.toggleClan(QStringLiteral("abc")));
    ASSERT_TRUE(prefs.persistedValue(FilterState::kSelectedClansKey).has_value());

    await(filters.setWarType(WarTypeFilter::all));
    await(filters.setModality(std::nullopt));
    await(filters.setTeamSize(std::nullopt));
    // Matches the "#ABC" added above despite the missing hash, so this call removes it and the
    // selection becomes empty.
    await(filters.toggleClan(QStringLiteral("ABC")));
    for (const QString &key : {FilterState::kWarTypeKey, FilterState::kModalityKey, FilterState::kTeamSizeKey,
                               FilterState::kSelectedClansKey})
        EXPECT_FALSE(prefs.persistedValue(key).has_value()) << key.toStdString();
    EXPECT_EQ(prefs.persistedValue(FilterState::kAllClansKey), PreferencesValue(false));
}

TEST_F(FilterStateTest, LoadMapsUnusableStoredValuesToTheDefaults)
{
    // Assigned directly, so it adds nothing to the counts checked below. It gives the unknown
    // modality name something to leave in place.
    filters.modality = Modality::esport;
    prefs.seed(FilterState::kPresetKey, QStringLiteral("14"));
    prefs.seed(FilterState::kTeamSizeKey, qint64(0));
    prefs.seed(FilterState::kWarTypeKey, QStringLiteral("bogus"));
    prefs.seed(FilterState::kModalityKey, QStringLiteral("LEGEND_1"));
    // Duplicates are dropped on load and the first occurrence keeps its place, so this becomes
    // "#B", "#A".
    prefs.seed(FilterState::kSelectedClansKey, QStringList{"#B", "#A", "#B"});
    // Moves the preset off its default, so the check for "month" proves that load replaced it and
    // did not merely leave it alone.
    filters.preset = QStringLiteral("30");
    load();
    EXPECT_EQ(filters.preset, QStringLiteral("month"));
    // No period is seeded. Load works it out from the resulting preset and the clock.
    EXPECT_EQ(filters.period, DatePeriod::currentMonth(kNow));
    EXPECT_FALSE(filters.teamSize.has_value());
    EXPECT_EQ(filters.warType, WarTypeFilter::all);
    // A name that matches no modality leaves the modality as it was.
    EXPECT_EQ(filters.modality, Modality::esport);
    EXPECT_EQ(filters.selectedClans, (QStringList{"#B", "#A"}));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(prefs.writeCount(), 0);

    prefs.seed(FilterState::kModalityKey, QString());
    load();
    EXPECT_FALSE(filters.modality.has_value());
}

// Unlike the app settings, this load is not all or nothing. The war type is read before the
// modality, so it is applied before the error, while the team size and preset come later and stay
// at their defaults. Changing the order of the reads changes what survives a failure.
TEST_F(FilterStateTest, AValueOfTheWrongKindStopsTheLoadWhereItIsWithoutNotifying)
{
    prefs.seed(FilterState::kWarTypeKey, QStringLiteral("LEAGUE"));
    prefs.seed(FilterState::kModalityKey, true);
    prefs.seed(FilterState::kTeamSizeKey, qint64(15));
    prefs.seed(FilterState::kPresetKey, QStringLiteral("7"));
    EXPECT_THROW(load(), PreferencesTypeError);
    EXPECT_EQ(filters.warType, WarTypeFilter::league);
    EXPECT_FALSE(filters.teamSize.has_value());
    EXPECT_EQ(filters.preset, QStringLiteral("month"));
    EXPECT_EQ(notifications, 0);

    // Places the bad value further along: the team size is read before the selected clans, so here
    // it is applied before the load throws.
    MemoryPreferencesStore late;
    late.seed(FilterState::kTeamSizeKey, qint64(15));
    late.seed(FilterState::kSelectedClansKey, QStringLiteral("#ABC"));
    FilterState other(late);
    EXPECT_THROW(await(other.load()), PreferencesTypeError);
    EXPECT_EQ(other.teamSize, 15);
    EXPECT_TRUE(other.selectedClans.isEmpty());
    EXPECT_EQ(other.preset, QStringLiteral("month"));
}

TEST_F(FilterStateTest, SettersNotifyBeforeTheyWriteAndFailWithTheWrite)
{
    // The rows share one filters object and run in order. The toggle row relies on the clan mode
    // row before it having set allClans, which the toggle must clear, and the reset row undoes
    // what the earlier rows chose.
    struct Case {
        const char *name;
        std::function<QCoro::Task<void>()> set;
        std::function<bool()> changedState;
    } cases[] = {
        {"preset", [this] { return filters.setPreset(QStringLiteral("last")); },
         [this] { return filters.period == DatePeriod::previousMonth(kNow); }},
        {"war type", [this] { return filters.setWarType(WarTypeFilter::competitive); },
         [this] { return filters.warType == WarTypeFilter::competitive; }},
        {"modality", [this] { return filters.setModality(Modality::normal); },
         [this] { return filters.modality == Modality::normal; }},
        {"team size", [this] { return filters.setTeamSize(10); }, [this] { return filters.teamSize == 10; }},
        {"clan mode", [this] { return filters.setClanSelectionMode(true); },
         [this] { return filters.allClans; }},
        {"toggle", [this] { return filters.toggleClan(QStringLiteral("xyz")); },
         [this] { return !filters.allClans && filters.selectedClans == QStringList{"#XYZ"}; }},
        {"reset", [this] { return filters.resetAll(); },
         [this] { return filters.preset == QStringLiteral("month") && filters.selectedClans.isEmpty(); }},
    };
    prefs.setFailWrites(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // No write count can be -1, so a row whose notification never comes fails the comparison
        // with before.
        int writesAtNotification = -1;
        QObject context;
        QObject::connect(&filters, &FilterState::changed, &context,
                         [&] { writesAtNotification = prefs.writeCount(); });
        const int before = prefs.writeCount();
        EXPECT_THROW(await(c.set()), PreferencesError);
        EXPECT_EQ(writesAtNotification, before);
        // writeCount includes attempts that fail, which is how this shows that the setter did try
        // to write.
        EXPECT_GT(prefs.writeCount(), before);
        EXPECT_TRUE(c.changedState());
    }
    // Seven rows with one notification each, even for the toggle and the reset, which change
    // several members at once.
    EXPECT_EQ(notifications, 7);
    for (const QString &key : prefs.keys())
        EXPECT_FALSE(prefs.persistedValue(key).has_value()) << key.toStdString();
}

TEST_F(FilterStateTest, ChoosingTheCurrentPresetAgainDoesNothing)
{
    await(filters.setPreset(QStringLiteral("month")));
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(prefs.writeCount(), 0);
    // Picking the preset that is already active does not count as choosing the month. The flag is
    // set when the user comes back to "month" from another preset, as the next test does.
    EXPECT_FALSE(filters.monthChosenByUser);
}

TEST_F(FilterStateTest, MonthFallbackAppliesUntilTheUserChoosesMonth)
{
    // The fallback replaces "month" with the last 30 days for display. It is not stored and not
    // counted as an active filter, because the user did not ask for it.
    filters.applyMonthFallback();
    EXPECT_EQ(filters.preset, QStringLiteral("30"));
    EXPECT_EQ(filters.period, DatePeriod::lastDays(30, kNow));
    EXPECT_TRUE(filters.presetFromFallback);
    EXPECT_EQ(filters.activeFilterCount(), 0);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(prefs.writeCount(), 0);

    await(filters.setPreset(QStringLiteral("month")));
    EXPECT_EQ(filters.period, DatePeriod::currentMonth(kNow));
    EXPECT_TRUE(filters.monthChosenByUser);
    EXPECT_FALSE(filters.presetFromFallback);
    EXPECT_EQ(prefs.persistedValue(FilterState::kPresetKey), PreferencesValue(QStringLiteral("month")));

    const int before = notifications;
    // Once the user has chosen the month, the fallback must not override it again, so neither the
    // preset nor the notification count moves.
    filters.applyMonthFallback();
    EXPECT_EQ(filters.preset, QStringLiteral("month"));
    EXPECT_EQ(notifications, before);
}

TEST_F(FilterStateTest, ChoosingThePresetTheFallbackSetAppliesItAgain)
{
    filters.applyMonthFallback();
    // The clock advances in milliseconds, here by three days from 18 to 21 March, so a period
    // worked out again differs from the one the fallback set.
    clock.advance(qint64(3) * 24 * 3600 * 1000);
    // The preset is "30" already, but it came from the fallback, so the rule that a repeated
    // choice does nothing is not applied. The period is worked out from the new time, stored and
    // counted as a filter.
    await(filters.setPreset(QStringLiteral("30")));
    EXPECT_FALSE(filters.presetFromFallback);
    EXPECT_EQ(filters.period, DatePeriod::lastDays(30, clock.now()));
    EXPECT_EQ(filters.activeFilterCount(), 1);
    EXPECT_EQ(prefs.persistedValue(FilterState::kPresetKey), PreferencesValue(QStringLiteral("30")));
}

TEST_F(FilterStateTest, ActiveFilterCountCountsEachKindOnce)
{
    await(filters.setPreset(QStringLiteral("30")));
    EXPECT_EQ(filters.activeFilterCount(), 1);
    await(filters.setTeamSize(15));
    await(filters.setModality(Modality::legend1));
    await(filters.setWarType(WarTypeFilter::league));
    EXPECT_EQ(filters.activeFilterCount(), 4);
    await(filters.toggleClan(QStringLiteral("a1")));
    await(filters.toggleClan(QStringLiteral("b2")));
    // Two clans count as one kind, next to preset, team size, modality and war type, which makes
    // five.
    EXPECT_EQ(filters.activeFilterCount(), 5);
    await(filters.setClanSelectionMode(true));
    // All clans takes the place of the selection within the same kind, so the count stays at five.
    // Turning it off without passing a list leaves no selection either, hence four below.
    EXPECT_EQ(filters.activeFilterCount(), 5);
    await(filters.setClanSelectionMode(false));
    EXPECT_EQ(filters.activeFilterCount(), 4);
}

TEST_F(FilterStateTest, ToggleClanAddsWithHashAndRemovesEitherForm)
{
    filters.allClans = true;
    await(filters.toggleClan(QStringLiteral("abc")));
    EXPECT_EQ(filters.selectedClans, QStringList{"#ABC"});
    EXPECT_FALSE(filters.allClans);
    EXPECT_EQ(prefs.persistedValue(FilterState::kSelectedClansKey), PreferencesValue(QStringList{"#ABC"}));

    // Puts the same tag in without its hash, next to the "#ABC" that is already there. One toggle
    // has to remove both forms and leave just "#XYZ".
    filters.selectedClans.append(QStringLiteral("ABC"));
    filters.selectedClans.append(QStringLiteral("#XYZ"));
    await(filters.toggleClan(QStringLiteral("#abc")));
    EXPECT_EQ(filters.selectedClans, QStringList{"#XYZ"});

    // "O" stays a letter here.
    await(filters.toggleClan(QStringLiteral(" #o0 ")));
    EXPECT_EQ(filters.selectedClans, (QStringList{"#XYZ", "#O0"}));
    // One notification for each of the three toggles. The direct edits of selectedClans in between
    // are not noticed.
    EXPECT_EQ(notifications, 3);
}

TEST_F(FilterStateTest, IsClanSelectedIgnoresCaseHashAndBlanks)
{
    // One tag is held without a hash and one with it, since the comparison ignores the hash on
    // both sides. "##def" is compared as "DEF" and matches "#DEF", but the whole tag must match,
    // so "ab" does not select "ABC".
    filters.selectedClans = {QStringLiteral("ABC"), QStringLiteral("#DEF")};
    struct Case {
        const char *tag;
        bool selected;
    } cases[] = {
        {"#abc", true},  {"abc", true}, {" ABC ", true}, {"def", true}, {"#DEF", true},
        {"##def", true}, {"ab", false}, {"#AB0", false}, {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(filters.isClanSelected(QString::fromUtf8(c.tag)), c.selected) << c.tag;
}

TEST_F(FilterStateTest, SetClanSelectionModeCopiesTheSelectionAndSavesBothKeys)
{
    await(filters.setClanSelectionMode(false, QStringList{"#B", "#A", "#B"}));
    EXPECT_EQ(filters.selectedClans, (QStringList{"#B", "#A"}));
    EXPECT_EQ(prefs.persistedValue(FilterState::kAllClansKey), PreferencesValue(false));
    EXPECT_EQ(prefs.persistedValue(FilterState::kSelectedClansKey),
              PreferencesValue(QStringList{"#B", "#A"}));

    // Without a list the selection is emptied and its key removed, while the flag itself is stored
    // as true.
    await(filters.setClanSelectionMode(true));
    EXPECT_TRUE(filters.allClans);
    EXPECT_TRUE(filters.selectedClans.isEmpty());
    EXPECT_EQ(prefs.persistedValue(FilterState::kAllClansKey), PreferencesValue(true));
    EXPECT_FALSE(prefs.persistedValue(FilterState::kSelectedClansKey).has_value());
}

// With a selection, the flag limits it to saved clans, and without the flag it is returned
// untouched. If nothing is left, the active tag is used, then the first saved one, then no value.
// For all clans the flag gives the saved tags, or the active tag if none are saved, and without
// the flag there is no value.
TEST_F(FilterStateTest, ResolveClansPicksTheScopeOfASummary)
{
    // "#B0B" holds a zero, and the selected "bob" with a letter O still matches it. The result
    // keeps the spelling of the selection, so "bob" comes back as it is.
    const QStringList saved{"#AAA", "#B0B"};
    struct Case {
        const char *name;
        bool all;
        QStringList selected;
        std::optional<QString> active;
        bool several;
        QStringList savedTags;
        std::optional<QStringList> expected;
    } cases[] = {
        {"selection as stored without the flag",
         false,
         {"#ZZZ", "aaa"},
         "#ACT",
         false,
         saved,
         QStringList{"#ZZZ", "aaa"}},
        {"selection among saved with the flag",
         false,
         {"#ZZZ", "bob", "#AAA"},
         "#ACT",
         true,
         saved,
         QStringList{"bob", "#AAA"}},
        {"unsaved selection falls back to the active tag",
         false,
         {"#ZZZ"},
         "#ACT",
         true,
         saved,
         QStringList{"#ACT"}},
        {"active tag", false, {}, "#ACT", false, saved, QStringList{"#ACT"}},
        {"empty active tag gives the first saved", false, {}, "", true, saved, QStringList{"#AAA"}},
        {"nothing at all", false, {}, std::nullopt, true, {}, std::nullopt},
        {"all clans without the flag", true, {}, "#ACT", false, saved, std::nullopt},
        {"all clans with the flag", true, {}, "#ACT", true, saved, saved},
        {"all clans, nothing saved", true, {}, "#ACT", true, {}, QStringList{"#ACT"}},
        {"all clans, nothing at all", true, {}, std::nullopt, true, {}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set directly, because the setters would drop duplicates or change spellings before
        // resolveClans sees the row.
        filters.allClans = c.all;
        filters.selectedClans = c.selected;
        EXPECT_EQ(filters.resolveClans(c.active, c.several, c.savedTags), c.expected);
    }
}

TEST_F(FilterStateTest, SingleClanAmongGivesTheOneSavedSelectedClanNormalised)
{
    const QStringList saved{"#AAA", "#B0B"};
    // The blanks are trimmed, the letters raised and the O read as a zero, so " bob " is found as
    // "#B0B". The result has the normalised form, whereas resolveClans returns the tag as it was
    // selected.
    filters.selectedClans = {QStringLiteral(" bob ")};
    EXPECT_EQ(filters.singleClanAmong(saved), QStringLiteral("#B0B"));
    filters.allClans = true;
    EXPECT_FALSE(filters.singleClanAmong(saved).has_value());
    filters.allClans = false;
    filters.selectedClans = {QStringLiteral("#ZZZ")};
    EXPECT_FALSE(filters.singleClanAmong(saved).has_value());
    filters.selectedClans = {QStringLiteral("#AAA"), QStringLiteral("#B0B")};
    EXPECT_FALSE(filters.singleClanAmong(saved).has_value());
}

TEST_F(FilterStateTest, ResetAllRestoresTheDefaultsButKeepsTheCompareFlag)
{
    await(filters.setPreset(QStringLiteral("7")));
    await(filters.setWarType(WarTypeFilter::random));
    await(filters.setModality(Modality::legend3));
    await(filters.setTeamSize(30));
    await(filters.setClanSelectionMode(true));
    filters.toggleCompare();
    // Taken after the toggle, so this is the period before the last 7 days, now frozen because
    // comparing is off.
    const DatePeriod keptCompare = filters.comparePeriod();
    ASSERT_FALSE(filters.compareEnabled);

    await(filters.resetAll());
    EXPECT_EQ(filters.preset, QStringLiteral("month"));
    EXPECT_EQ(filters.period, DatePeriod::currentMonth(kNow));
    EXPECT_FALSE(filters.compareEnabled);
    // The reset moves the period back to the month but does not switch comparing on, so the
    // compare period still belongs to the last 7 days.
    EXPECT_EQ(filters.comparePeriod(), keptCompare);
    EXPECT_EQ(filters.warType, WarTypeFilter::all);
    EXPECT_FALSE(filters.modality.has_value());
    EXPECT_FALSE(filters.teamSize.has_value());
    EXPECT_FALSE(filters.allClans);
    EXPECT_EQ(filters.activeFilterCount(), 0);
    // Reset writes the preset and removes the other keys, including the all-clans flag, which
    // setClanSelectionMode(false) would instead store as false.
    EXPECT_EQ(prefs.keys(), QStringList{FilterState::kPresetKey});
    EXPECT_EQ(prefs.persistedValue(FilterState::kPresetKey), PreferencesValue(QStringLiteral("month")));
}

TEST_F(FilterStateTest, ComparePeriodFollowsOnlyWhileCompareIsOn)
{
    const DatePeriod monthCompare = filters.comparePeriod();
    filters.toggleCompare();
    EXPECT_FALSE(filters.compareEnabled);
    await(filters.setPreset(QStringLiteral("last")));
    EXPECT_EQ(filters.comparePeriod(), monthCompare);
    // Turning the comparison on again brings the compare period up to date with the period chosen
    // meanwhile, the previous month, so it becomes the one before that.
    filters.toggleCompare();
    EXPECT_EQ(filters.comparePeriod(), DatePeriod::previousMonth(kNow).previousPeriod());
    // Two toggles and one preset change make three notifications. Only the preset was written, as
    // the compare flag is not stored.
    EXPECT_EQ(notifications, 3);
    EXPECT_EQ(prefs.writeCount(), 1);
}

} // namespace filter_state_test
