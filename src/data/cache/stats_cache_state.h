#pragma once

// The memory layer and helpers shared by the files of StatsCacheManager; not for other users.

#include "core/json/json_document.h"
#include "data/cache/cache_blob_store.h"
#include "data/cache/stats_cache_entry.h"
#include "data/models/raw_record.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

namespace stats_cache {

struct CacheState {
    std::unique_ptr<CacheBlobStore> store;
    bool fileForm = false;
    CacheBlobStore *testStore = nullptr;
    bool testStoreIsFileForm = false;

    QHash<QString, SharedRawRecords> memClan;
    QHash<QString, SharedRawRecords> memPlayer;
    QStringList loadedOrder; // least recently used first
    QHash<QString, QString> memClanSyncTo;
    QHash<QString, QString> memPlayerSyncTo;
    QHash<QString, QDateTime> memClanSavedAt;
    QHash<QString, QDateTime> memPlayerSavedAt;
    QSet<QString> fullHistory;

    QHash<QString, json::Document> clanProfiles;
    QHash<QString, json::Document> playerProfiles;
    QHash<QString, QDateTime> clanProfileSavedAt;
    QHash<QString, QDateTime> playerProfileSavedAt;

    // Grows with every wipe: a write begun before one is dropped after it.
    quint64 wipes = 0;
};

CacheState &state();
// The store, chosen on first use: the folder form under the app-support folder, else the
// preferences form.
CacheBlobStore &blobs();
bool isFileForm();
// Empties memory and counts a wipe.
void resetMemory();
QCoro::Task<std::optional<SharedRawRecords>> loadEntry(QString key, bool clan);

} // namespace stats_cache
