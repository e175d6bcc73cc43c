#pragma once

// The common ground of the tests that run the repository's roads against the sample service: a
// manual clock made current, in-memory preferences, an empty app-support folder and stats cache,
// the service back at its built-in data and set as the API base, and English texts. Fixtures
// derive from it, call its SetUp and TearDown first and last, and declare their repository after
// it, so that the repository sees the overrides from its start.

#include "core/app_config.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "data/cache/stats_cache.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"
#include "platform/preferences_store.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class RoadFixture : public ::testing::Test {
protected:
    explicit RoadFixture(const QDateTime &start) : clock(start) {}

    void SetUp() override
    {
        resetService();
        serviceUp();
        app_paths::setAppSupportDirForTesting(root.path());
        StatsCacheManager::resetForTesting();
        L10n::setLang(QStringLiteral("en"));
    }
    void TearDown() override
    {
        StatsCacheManager::resetForTesting();
        app_paths::setAppSupportDirForTesting(QString());
        L10n::setLang(QStringLiteral("pt"));
    }

    // Points the client at a local port where nothing listens, so that every request is refused.
    static void serviceDown()
    {
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(unusedLocalPort()));
    }
    static void serviceUp() { AppConfig::setApiBaseUrl(apiBaseUrl()); }

    QTemporaryDir root;
    ManualClock clock;
    ScopedClockOverride clockOverride{clock};
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride{prefs};
};

} // namespace testsupport
