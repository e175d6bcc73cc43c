#pragma once

// What a test of the profile hub's state stands on: a manual clock and scheduler at 2026-03-14
// 12:00 in force, the saved clans and players and the filters on memory preferences, and a fake
// source. A fixture inherits it before its own members, so that its states go before the stores.

#include "core/time/clock.h"
#include "platform/memory_preferences_store.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/fake_hub_source.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace testsupport {

struct HubStateWorld {
    ManualClock clock{QDateTime(QDate(2026, 3, 14), QTime(12, 0))};
    ManualScheduler scheduler{clock};
    ScopedClockOverride clockOverride{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    MemoryPreferencesStore prefs;
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    FilterState filters{prefs};
    FakeHubSource fake;
};

} // namespace testsupport
