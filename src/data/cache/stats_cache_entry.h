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
DecodedEntry decodeEntryText(const QString &text);
// The head members of a freshly written entry.
EntryHead entryHead(const QString &lastSyncTo, const QString &savedAt, bool fullHistory);
// The members of a decoded entry other than "records", in their order.
EntryHead otherMembers(const json::Document &doc);
// The head members followed by "records" with the records' compact texts.
std::string buildEntryText(const EntryHead &head, const RawRecords &records);

} // namespace stats_cache
