/*
 * Turns seasons and markers into the text that LeagueStore keeps under its keys and back, and
 * works out what a pushed war leaves in a stored one. A clan's tag and season travel in the key,
 * not in the text, so decode has to be given both. Merging works on editable Ordered trees:
 * liveEntry pairs the two sides by tag, then mergeObject and mergeList call each other down
 * through lineups and attacks. Where both have a plain value the pushed one wins, and the stored
 * war only fills gaps.
 */
#include "data/league/league_entry.h"

#include "core/json/json_read.h"
#include "core/json/json_write.h"
#include "core/time/iso8601.h"

#include <array>
#include <string>
#include <vector>

namespace {

using json::Ordered;

QString isoUtc(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// Anything but a text that parses to a valid time gives none, which lets decode fall back to its
// `now`.
std::optional<QDateTime> readIso(const json::Value &value)
{
    if (!json::isString(value))
        return std::nullopt;
    const auto t = iso8601::parse(json::toText(value));
    if (!t || !t->isValid())
        return std::nullopt;
    return t;
}

// A parsed copy of an element; discarded when it does not read (it always does: simdjson checked it).
Ordered ordered(json::Element e)
{
    return Ordered::parse(json::compact(e), nullptr, false);
}

// Missing and null give the null text; a value that is no text gives its JSON form, so the number
// 5 reads as "5".
QString textOf(const Ordered &obj, const char *key)
{
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return QString();
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

QString tagOf(const Ordered &obj)
{
    return cwl_analyzer::normalizeTag(textOf(obj, "tag"));
}

// An attack is the same attack in both forms when its order (else its defender) is the same.
QString attackKey(const Ordered &attack)
{
    // The empty key equals no object's key, as those start with a word. A null best attack
    // therefore differs from a real one.
    if (!attack.is_object())
        return QString();
    const auto order = attack.find("order");
    if (order != attack.end() && !order->is_null())
        return QStringLiteral("order ") + QString::fromStdString(order->dump());
    // The leading word keeps the two kinds of key apart: an attack with an order does not match
    // one known only by its defender.
    return QStringLiteral("defender ") + cwl_analyzer::normalizeTag(textOf(attack, "defenderTag"));
}

// Declared ahead because mergeList and mergeObject call each other.
Ordered mergeObject(Ordered pushed, const Ordered &stored);

// Each pushed element (the push decides which there are) with the first stored element of the same
// key that no earlier element took.
Ordered mergeList(Ordered pushed, const Ordered &stored, QString (*keyOf)(const Ordered &))
{
    // One flag per stored element, so equal keys pair off one to one: of two pushed attacks with
    // the same key, the first takes the first stored match and the second the next one.
    std::vector<bool> taken(stored.size(), false);
    for (Ordered &item : pushed) {
        if (!item.is_object())
            continue;
        const QString key = keyOf(item);
        for (std::size_t i = 0; i < stored.size(); ++i) {
            if (!taken[i] && stored[i].is_object() && keyOf(stored[i]) == key) {
                taken[i] = true;
                item = mergeObject(std::move(item), stored[i]);
                break;
            }
        }
    }
    // Stored elements that found no partner are dropped here, unlike the members of an object,
    // which mergeObject carries over.
    return pushed;
}

// The pushed members, each merged with the stored one of the same name, then the stored members the
// push lacks.
Ordered mergeObject(Ordered pushed, const Ordered &stored)
{
    if (!pushed.is_object() || !stored.is_object())
        return pushed;
    // Only "members" and "attacks" are merged element by element; other arrays, and values whose
    // kinds differ, stay as pushed.
    for (auto &[key, value] : pushed.items()) {
        const auto old = stored.find(key);
        if (old == stored.end())
            continue;
        if (key == "members" && value.is_array() && old->is_array())
            value = mergeList(std::move(value), *old, &tagOf);
        else if (key == "attacks" && value.is_array() && old->is_array())
            value = mergeList(std::move(value), *old, &attackKey);
        else if (key == "bestOpponentAttack" && attackKey(value) != attackKey(*old))
            continue; // another, better attack: none of the old one's members belong to it
        else if (value.is_object() && old->is_object())
            value = mergeObject(std::move(value), *old);
    }
    // A member pushed as null is present, so it stays null and is not filled from the stored one.
    for (const auto &[key, value] : stored.items()) {
        if (!pushed.contains(key))
            pushed[key] = value;
    }
    return pushed;
}

} // namespace

CwlData LeagueSnapshot::data() const
{
    return CwlData::fromRaw(group, wars);
}

QStringList LeagueSnapshot::endedWarTags() const
{
    QStringList out;
    for (const auto &[tag, doc] : wars) {
        if (!doc.root().is_object())
            continue;
        if (json::readText(doc.root(), "state").compare(QLatin1String("warended"), Qt::CaseInsensitive) == 0)
            out.append(tag);
    }
    return out;
}

namespace league_entry {

QString tagKey(const QString &tag)
{
    // Works on a copy because remove changes the text in place.
    return QString(tag).remove(QLatin1Char('#'));
}

QString clanPrefix(const QString &tag)
{
    // The closing dot keeps clans apart: "cwl.2PP." does not match a key of clan 2PPQ, which
    // "cwl.2PP" would.
    return kPrefix + tagKey(tag) + QLatin1Char('.');
}

QString seasonKey(const QString &tag, const QString &season)
{
    return clanPrefix(tag) + season;
}

QString noneKey(const QString &tag)
{
    // The marker shares the clan's prefix with its seasons, so whoever lists seasons by prefix has
    // to leave out ".none".
    return clanPrefix(tag) + QStringLiteral("none");
}

QString monthPrefix(const QDateTime &now)
{
    return now.toUTC().toString(QStringLiteral("yyyy-MM"));
}

// The outer object is put together by hand from the documents' compact text, so raw group and war
// documents go in whole. Only the time and the war tags pass through json::dump, which quotes and
// escapes them.
QByteArray encode(const LeagueSnapshot &snapshot)
{
    std::string out = "{\"savedAt\":";
    out += json::dump(Ordered(isoUtc(snapshot.savedAt).toStdString()));
    out += ",\"group\":";
    // decode refuses an entry whose group is no object, so "{}" stands in to keep the entry
    // readable.
    out += snapshot.group.root().is_object() ? snapshot.group.compact() : std::string("{}");
    out += ",\"wars\":{";
    bool first = true;
    for (const auto &[tag, doc] : snapshot.wars) {
        if (!first)
            out += ',';
        first = false;
        out += json::dump(Ordered(tag.toStdString()));
        out += ':';
        out += doc.compact();
    }
    out += "}}";
    return QByteArray::fromStdString(out);
}

std::optional<LeagueSnapshot> decode(std::string_view text, const QString &tag, const QString &season,
                                     const QDateTime &now)
{
    const std::optional<json::Document> doc = json::Document::parse(text);
    if (!doc)
        return std::nullopt;
    // The values come in the order of the names: f[0] is "savedAt", f[1] "group", f[2] "wars".
    const auto f = json::pick<3>(doc->root(), {"savedAt", "group", "wars"});
    if (!json::isObject(f[1]))
        return std::nullopt;
    LeagueSnapshot s;
    s.tag = tag;
    s.season = season;
    s.savedAt = readIso(f[0]).value_or(now);
    s.group = doc->sub(*f[1]);
    if (json::isObject(f[2])) {
        // value_unsafe skips the error check, so it relies on the isObject test just before.
        const simdjson::dom::object wars = f[2]->get_object().value_unsafe();
        for (const auto field : wars)
            s.wars[json::toQString(field.key)] = doc->sub(field.value);
    }
    return s;
}

QByteArray encodeMarker(const QDateTime &checkedAt)
{
    Ordered marker = Ordered::object();
    marker["checkedAt"] = isoUtc(checkedAt).toStdString();
    return QByteArray::fromStdString(json::dump(marker));
}

std::optional<QDateTime> markerTime(std::string_view text)
{
    const std::optional<json::Document> doc = json::Document::parse(text);
    if (!doc || !doc->root().is_object())
        return std::nullopt;
    const auto t = iso8601::parse(json::readText(doc->root(), "checkedAt"));
    if (!t || !t->isValid())
        return std::nullopt;
    return t;
}

bool isPushOnlyKey(std::string_view key)
{
    static constexpr std::array<std::string_view, 5> kKeys = {"warType", "warTag", "round", "season",
                                                              "fetchedAt"};
    for (const std::string_view k : kKeys) {
        if (k == key)
            return true;
    }
    return false;
}

// Starts from the pushed object without its push-only members, then fills it from the stored war.
// With no stored war the filtered push is the whole result.
json::Document liveEntry(const json::Document &pushed, const json::Document *stored)
{
    Ordered entry = Ordered::object();
    if (pushed.root().is_object()) {
        const simdjson::dom::object members = pushed.root().get_object().value_unsafe();
        for (const auto field : members) {
            if (!isPushOnlyKey(field.key))
                entry[std::string(field.key)] = ordered(field.value);
        }
    }
    if (stored && stored->root().is_object()) {
        const Ordered old = ordered(stored->root());
        // Sides by tag (the push may name them the other way round), each stored side once, the
        // one under the same name first.
        bool taken[2] = {false, false};
        const char *const sideKeys[2] = {"clan", "opponent"};
        for (int s = 0; s < 2; ++s) {
            const auto side = entry.find(sideKeys[s]);
            if (side == entry.end() || !side->is_object())
                continue;
            // Say the push has clan #A and opponent #B while the stored war has them swapped. For
            // s = 0 the stored clan #B does not match, then the stored opponent #A does and is
            // taken; for s = 1 that one is skipped and the stored clan #B matches. The merged side
            // stays under the name the push gave it.
            for (const int o : {s, 1 - s}) {
                const auto oldSide = old.find(sideKeys[o]);
                if (!taken[o] && oldSide != old.end() && oldSide->is_object() &&
                    tagOf(*oldSide) == tagOf(*side)) {
                    taken[o] = true;
                    *side = mergeObject(std::move(*side), *oldSide);
                    break;
                }
            }
        }
        // Sides already in the entry are not touched here. Push-only members are skipped again, so
        // that one lying in the stored war does not come back.
        for (const auto &[key, value] : old.items()) {
            if (!entry.contains(key) && !isPushOnlyKey(key))
                entry[key] = value;
        }
    }
    // The tree goes through text to become a json::Document, the form in which LeagueSnapshot
    // holds its wars.
    return json::Document::parseOrNull(json::dump(entry));
}

} // namespace league_entry
