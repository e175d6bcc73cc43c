// A war record entry of the cache as it lies in the store: its decoding, the head reading of
// start-up, and the entry written again as the cache rewrites it (after pruning, or freshly), which
// must decode to the same head and records.

#include "core/time/iso8601.h"
#include "data/cache/cache_blob_store.h"
#include "data/cache/stats_cache.h"
#include "data/cache/stats_cache_entry.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

namespace {

using stats_cache::DecodedEntry;

bool sameTime(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

void sameRecords(const RawRecords &a, const RawRecords &b)
{
    FUZZ_CHECK(a.size() == b.size());
    for (size_t i = 0; i < a.size(); ++i)
        FUZZ_CHECK(a[i].compact() == b[i].compact());
}

// The head reader finds the members that lie whole within the head.
bool headFits(const stats_cache::EntryHead &head)
{
    return QString::fromStdString(stats_cache::entryTextStart(head)).size() <= CacheBlobStore::kHeadLength;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const StatsCacheManager::Meta stored = StatsCacheManager::readMeta(text);
    const DecodedEntry entry = stats_cache::decodeEntryText(text);
    if (!entry.ok)
        return 0;
    // An entry that fits in its head is read the same by both.
    if (text.size() <= CacheBlobStore::kHeadLength) {
        FUZZ_CHECK(stored.syncTo == entry.syncTo);
        FUZZ_CHECK(sameTime(stored.savedAt, entry.savedAt));
    }

    // Rewritten with its own head, as after pruning.
    const std::string rewritten =
        stats_cache::buildEntryText(stats_cache::otherMembers(entry.doc), entry.records);
    const DecodedEntry again = stats_cache::decodeEntryText(QString::fromStdString(rewritten));
    FUZZ_CHECK(again.ok);
    FUZZ_CHECK(again.syncTo == entry.syncTo);
    FUZZ_CHECK(sameTime(again.savedAt, entry.savedAt));
    FUZZ_CHECK(again.fullHistory == entry.fullHistory);
    sameRecords(again.records, entry.records);

    // Written fresh, as after a merge; start-up's head reading agrees with the full decoding.
    const QString syncTo = entry.syncTo.value_or(QString());
    const QString savedAt = entry.savedAt ? iso8601::write(*entry.savedAt) : QString();
    const QString fresh = QString::fromStdString(
        StatsCacheManager::encodeEntry(syncTo, savedAt, entry.fullHistory, entry.records));
    const DecodedEntry decoded = stats_cache::decodeEntryText(fresh);
    FUZZ_CHECK(decoded.ok);
    FUZZ_CHECK(decoded.syncTo == syncTo);
    FUZZ_CHECK(decoded.fullHistory == entry.fullHistory);
    sameRecords(decoded.records, entry.records);
    const StatsCacheManager::Meta meta = StatsCacheManager::readMeta(fresh);
    if (headFits(stats_cache::entryHead(syncTo, savedAt, entry.fullHistory))) {
        FUZZ_CHECK(meta.syncTo == syncTo);
        FUZZ_CHECK(sameTime(meta.savedAt, decoded.savedAt));
    }
    return 0;
}
