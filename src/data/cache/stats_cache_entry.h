#pragma once

// The text of one war record entry of the cache: an object whose head members ("lastSyncTo",
// "savedAt", "fullHistory" and any others, in their order) come before "records", the array of raw
// record texts. Pure functions, safe on workers; not for users outside the cache.

#include "core/json/json_document.h"
#include "data/models/raw_record.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stats_cache {

struct DecodedEntry {
    bool ok = false;
    json::Document doc;
    std::optional<QString> syncTo;
    std::optional<QDateTime> savedAt;
    bool fullHistory = false;
    RawRecords records; // its object elements, unpruned
};

// Head members as key and compact JSON value, in their order.
using EntryHead = std::vector<std::pair<std::string, std::string>>;

// Not ok when the text is no JSON object, "lastSyncTo" or "savedAt" is neither a text nor null, or
// "records" is neither an array nor null.
DecodedEntry decodeEntryText(std::string_view utf8);
DecodedEntry decodeEntryText(const QString &text);
// The object elements of the entry's "records", whatever kind its head members have; empty when
// the text is no JSON object or "records" no array.
RawRecords entryRecords(std::string_view utf8);
// The head members of a freshly written entry.
EntryHead entryHead(const QString &lastSyncTo, const QString &savedAt, bool fullHistory);
// The members of a decoded entry other than "records", in their order.
EntryHead otherMembers(const json::Document &doc);
// The head members followed by "records" with the records' compact texts.
std::string buildEntryText(const EntryHead &head, const RawRecords &records);
// The same text in steps: the start up to the records, then records from `from` on for as long as
// each one starts within `limit` bytes (giving the index of the first record left), then the end.
std::string entryTextStart(const EntryHead &head, size_t expectedBytes = 0);
size_t appendEntryRecords(std::string &text, const RawRecords &records, size_t from, size_t limit);
void finishEntryText(std::string &text);

} // namespace stats_cache
