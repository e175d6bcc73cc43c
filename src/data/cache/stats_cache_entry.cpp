/*
 * Turns the text of a cached entry into records and head values, and builds such text again. When
 * writing, the head members come from entryHead or, for a decoded entry, from otherMembers, and
 * entryTextStart puts them ahead of the records. That order lets readMeta find the sync day and
 * the saved time in a short piece cut from the start of the text. Whole entries and cut heads are
 * read by the same helper, so both agree on what counts as a valid value. The stepwise writers
 * share one growing string and must run as start, append as often as needed, finish.
 */
#include "data/cache/stats_cache_entry.h"

#include "core/json/json_read.h"
#include "core/json/json_write.h"
#include "core/time/iso8601.h"
#include "data/cache/cache_blob_store.h"
#include "data/cache/stats_cache.h"

namespace stats_cache {

namespace {

// "lastSyncTo", "savedAt" and "fullHistory" of an entry's object, read alike from the whole entry
// and from its head; false when "lastSyncTo" or "savedAt" is neither a text nor null.
bool readHeadMembers(json::Element root, DecodedEntry &out)
{
    // A missing member and a null one are both accepted and leave the field empty. A sync day read
    // before a "savedAt" of the wrong kind stays in out, so callers must look at the result before
    // using the fields.
    json::Element v;
    if (root.get_object().at_key("lastSyncTo").get(v) == simdjson::SUCCESS && !v.is_null()) {
        if (!v.is_string())
            return false;
        out.syncTo = json::textForm(v);
    }
    if (root.get_object().at_key("savedAt").get(v) == simdjson::SUCCESS && !v.is_null()) {
        if (!v.is_string())
            return false;
        out.savedAt = iso8601::parse(json::textForm(v));
    }
    // Anything but a literal true, absence included, counts as false.
    out.fullHistory = root.get_object().at_key("fullHistory").get(v) == simdjson::SUCCESS && v.is_bool() &&
                      v.get_bool().value_unsafe();
    return true;
}

// The start of an entry's text as an object of the members that lie whole within it: the text up
// to the comma after the last whole member of the outer object, closed; the whole object when it
// ends there. Empty when no member ends in it.
std::string wholeHeadMembers(std::string_view head)
{
    // Brackets and commas inside texts must not count, so quotes and backslash escapes are tracked
    // as well. In {"a":1,"b":[2,3],"c":"x the commas after 1 and after the array are at depth 1,
    // the one within the array at depth 2; cutting at the last one of depth 1 gives
    // {"a":1,"b":[2,3]}.
    int depth = 0;
    bool inText = false;
    bool escaped = false;
    size_t lastComma = std::string_view::npos;
    for (size_t i = 0; i < head.size(); ++i) {
        const char c = head[i];
        if (inText) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inText = false;
            continue;
        }
        if (c == '"') {
            inText = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // Closing the outer object means its last member is whole although no comma follows
            // it, as in a short entry whose "records" is empty.
            if (--depth <= 0)
                return std::string(head.substr(0, i + 1));
        } else if (c == ',' && depth == 1) {
            lastComma = i;
        }
    }
    if (lastComma == std::string_view::npos)
        return {};
    std::string out(head.substr(0, lastComma));
    out += '}';
    return out;
}

} // namespace

DecodedEntry decodeEntryText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return decodeEntryText(std::string_view(utf8.constData(), size_t(utf8.size())));
}

RawRecords entryRecords(std::string_view utf8)
{
    RawRecords out;
    const auto doc = json::Document::parse(utf8);
    if (!doc || !doc->root().is_object())
        return out;
    const json::Value records = json::member(doc->root(), "records");
    if (!json::isArray(records))
        return out;
    const simdjson::dom::array items = records->get_array().value_unsafe();
    out.reserve(items.size());
    for (json::Element e : items) {
        // An element that gives no record is skipped and the rest are kept, so the result can be
        // shorter than the array.
        if (auto r = RawRecord::fromElement(*doc, e))
            out.push_back(std::move(*r));
    }
    return out;
}

DecodedEntry decodeEntryText(std::string_view utf8)
{
    DecodedEntry out;
    auto doc = json::Document::parse(utf8);
    if (!doc || !doc->root().is_object())
        return out;
    const json::Element root = doc->root();
    if (!readHeadMembers(root, out))
        return out;
    json::Element v;
    if (root.get_object().at_key("records").get(v) == simdjson::SUCCESS && !v.is_null()) {
        if (!v.is_array())
            return out;
        const simdjson::dom::array records = v.get_array().value_unsafe();
        out.records.reserve(records.size());
        for (json::Element e : records) {
            if (auto r = RawRecord::fromElement(*doc, e))
                out.records.push_back(std::move(*r));
        }
    }
    // Set last, so that each early return above leaves ok false. An absent or null "records" still
    // gets here, with an empty list.
    out.doc = *doc;
    out.ok = true;
    return out;
}

EntryHead entryHead(const QString &lastSyncTo, const QString &savedAt, bool fullHistory)
{
    EntryHead head;
    head.emplace_back("lastSyncTo", json::Ordered(lastSyncTo.toStdString()).dump());
    head.emplace_back("savedAt", json::Ordered(savedAt.toStdString()).dump());
    if (fullHistory)
        head.emplace_back("fullHistory", "true");
    return head;
}

EntryHead otherMembers(const json::Document &doc)
{
    EntryHead head;
    simdjson::dom::object obj;
    if (doc.root().get_object().get(obj) != simdjson::SUCCESS)
        return head;
    for (auto field : obj) {
        if (field.key != "records")
            head.emplace_back(std::string(field.key), json::compact(field.value));
    }
    return head;
}

std::string entryTextStart(const EntryHead &head, size_t expectedBytes)
{
    std::string out;
    out.reserve(expectedBytes + 256);
    out += '{';
    for (const auto &[key, raw] : head) {
        // Keys are held unescaped and need quoting again, while raw is already JSON and goes in as
        // it is. The comma after each member is valid because "records" follows, even when there
        // are no records.
        out += json::Ordered(key).dump();
        out += ':';
        out += raw;
        out += ',';
    }
    out += "\"records\":[";
    return out;
}

size_t appendEntryRecords(std::string &text, const RawRecords &records, size_t from, size_t limit)
{
    // The limit is tested before a record, not after it: with limit 100 and a text of 90 bytes, a
    // record of 30 is still added whole, and the loop stops at 121 with its comma.
    size_t i = from;
    for (; i < records.size() && text.size() <= limit; ++i) {
        // An opening bracket at the end marks the first record. Looking at the text rather than at
        // the index keeps the commas right when a later call resumes in the middle.
        if (text.back() != '[')
            text += ',';
        text += records[i].compact();
    }
    return i;
}

void finishEntryText(std::string &text)
{
    text += "]}";
}

std::string buildEntryText(const EntryHead &head, const RawRecords &records)
{
    std::string out = entryTextStart(head);
    appendEntryRecords(out, records, 0, std::string::npos);
    finishEntryText(out);
    return out;
}

} // namespace stats_cache

using namespace stats_cache;

StatsCacheManager::Meta StatsCacheManager::readMeta(const QString &text)
{
    // A pair cut at the end of the head becomes U+FFFD, inside the member that is cut.
    const QByteArray head = text.left(CacheBlobStore::kHeadLength).toUtf8();
    const std::string members = wholeHeadMembers(std::string_view(head.constData(), size_t(head.size())));
    Meta meta;
    // A head without a whole member gives an empty text, which does not parse. One value of the
    // wrong kind leaves both fields of the result empty, because they are copied only after a
    // successful read.
    const auto doc = json::Document::parse(members);
    DecodedEntry read;
    if (!doc || !doc->root().is_object() || !readHeadMembers(doc->root(), read))
        return meta;
    meta.savedAt = read.savedAt;
    meta.syncTo = read.syncTo;
    return meta;
}

std::string StatsCacheManager::encodeEntry(const QString &lastSyncTo, const QString &savedAt,
                                           bool fullHistory, const RawRecords &records)
{
    return buildEntryText(entryHead(lastSyncTo, savedAt, fullHistory), records);
}
