/*
 * Reads the attacks of a war from JSON and writes them back. One pass over an object sorts its
 * known members into an array of slots, from which fromJson builds a whole attack while countFrom
 * looks at two slots only. listFrom and countFrom must keep the same rules for which elements
 * count, or the counts would no longer match the lists.
 */
#include "data/models/war_attack_detail.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The values are slot numbers of the array that attackMembersOf fills. fromJson reads the slots as
// plain numbers 0 to 12, so a key added or moved here must be followed there. kAttackKeyCount
// sizes the array and has to stay after the last real key; kAttackUnknown has no slot and must be
// ruled out before indexing.
enum AttackKey : int {
    kAttackOrder,
    kAttackClanOrder,
    kAttackClanAttackCount,
    kAttackDefenderTag,
    kAttackDefenderMapPosition,
    kAttackDefenderTownhallLevel,
    kAttackStars,
    kAttackDestructionPercentage,
    kAttackDestruction,
    kAttackDuration,
    kAttackPreviousBestStars,
    kAttackNewStars,
    kAttackFirstOnTarget,
    kAttackKeyCount,
    kAttackUnknown = -1,
};

// By length first: most keys of an attack have a length of their own.
AttackKey attackKeyOf(std::string_view k)
{
    // A new key belongs in the case of its exact length, or it is never recognised: "defenderTag"
    // has 11 characters and is compared only there.
    switch (k.size()) {
    case 5:
        if (k == "order")
            return kAttackOrder;
        return k == "stars" ? kAttackStars : kAttackUnknown;
    case 8:
        if (k == "duration")
            return kAttackDuration;
        return k == "newStars" ? kAttackNewStars : kAttackUnknown;
    case 9:
        return k == "clanOrder" ? kAttackClanOrder : kAttackUnknown;
    case 11:
        if (k == "defenderTag")
            return kAttackDefenderTag;
        return k == "destruction" ? kAttackDestruction : kAttackUnknown;
    case 13:
        return k == "firstOnTarget" ? kAttackFirstOnTarget : kAttackUnknown;
    case 15:
        return k == "clanAttackCount" ? kAttackClanAttackCount : kAttackUnknown;
    case 17:
        return k == "previousBestStars" ? kAttackPreviousBestStars : kAttackUnknown;
    case 19:
        return k == "defenderMapPosition" ? kAttackDefenderMapPosition : kAttackUnknown;
    case 21:
        if (k == "defenderTownhallLevel")
            return kAttackDefenderTownhallLevel;
        return k == "destructionPercentage" ? kAttackDestructionPercentage : kAttackUnknown;
    default:
        return kAttackUnknown;
    }
}

// The members by key, null ones absent; the last occurrence of a key wins.
std::array<json::Value, kAttackKeyCount> attackMembersOf(json::Element obj)
{
    std::array<json::Value, kAttackKeyCount> out{};
    simdjson::dom::object o;
    // Anything but an object leaves all slots absent.
    if (obj.get_object().get(o) != simdjson::SUCCESS)
        return out;
    for (auto field : o) {
        const AttackKey k = attackKeyOf(field.key);
        // A null empties the slot even when an earlier occurrence of the key filled it.
        if (k != kAttackUnknown)
            out[size_t(k)] = field.value.is_null() ? json::Value() : json::Value(field.value);
    }
    return out;
}

} // namespace

WarAttackDetail WarAttackDetail::fromJson(json::Element obj)
{
    const auto v = attackMembersOf(obj);
    WarAttackDetail d;
    d.order = json::toInt(v[0]);
    d.clanOrder = json::toInt(v[1]);
    d.clanAttackCount = json::toInt(v[2]);
    d.defenderTag = json::toText(v[3]);
    d.defenderMapPosition = json::toInt(v[4]);
    d.defenderTownhallLevel = json::toInt(v[5]);
    // Keeps the 0..3 range of the field: 5 is read as 3, and -1 as 0.
    d.stars = std::clamp<qint64>(json::toInt(v[6]), 0, 3);
    // The choice goes by presence, not by value: a percentage of 0 is kept, and "destruction" is
    // used only when "destructionPercentage" is missing or null.
    d.destructionPercentage = json::toReal(v[7] ? v[7] : v[8]);
    d.duration = json::toInt(v[9]);
    d.previousBestStars = json::toInt(v[10]);
    d.newStars = json::toInt(v[11]);
    // Only the JSON value false says "not first"; a missing key, null or the text "false" do not.
    const json::Value &first = v[12];
    // is_bool has to be asked first, because value_unsafe does not check whether the read
    // succeeded.
    d.firstOnTarget = !(first && first->is_bool() && !first->get_bool().value_unsafe());
    return d;
}

// Writes the keys that fromJson reads. The destruction goes under "destructionPercentage", the one
// preferred there, so reading it back needs no fallback.
json::Ordered WarAttackDetail::toJson() const
{
    json::Ordered o = json::Ordered::object();
    o["order"] = order;
    o["clanOrder"] = clanOrder;
    o["clanAttackCount"] = clanAttackCount;
    o["defenderTag"] = json::toStd(defenderTag);
    o["defenderMapPosition"] = defenderMapPosition;
    o["defenderTownhallLevel"] = defenderTownhallLevel;
    o["stars"] = stars;
    o["destructionPercentage"] = destructionPercentage;
    o["duration"] = duration;
    o["previousBestStars"] = previousBestStars;
    o["newStars"] = newStars;
    o["firstOnTarget"] = firstOnTarget;
    return o;
}

QList<WarAttackDetail> WarAttackDetail::listFrom(const json::Value &value)
{
    QList<WarAttackDetail> out;
    if (!json::isArray(value))
        return out;
    // The isArray test above is what allows value_unsafe here, which takes the array without
    // looking at an error.
    const simdjson::dom::array items = value->get_array().value_unsafe();
    out.reserve(qsizetype(items.size()));
    for (json::Element e : items) {
        if (!e.is_object())
            continue;
        WarAttackDetail d = fromJson(e);
        // The order is tested after the conversion, on the same number that countFrom tests.
        if (d.clanOrder > 0)
            out.push_back(std::move(d));
    }
    return out;
}

WarAttackDetail::Count WarAttackDetail::countFrom(const json::Value &value)
{
    Count out;
    if (!json::isArray(value))
        return out;
    const simdjson::dom::array items = value->get_array().value_unsafe();
    for (json::Element e : items) {
        if (!e.is_object())
            continue;
        const auto v = attackMembersOf(e);
        if (json::toInt(v[kAttackClanOrder]) <= 0)
            continue;
        ++out.attacks;
        // The raw stars are compared with "at least 3" because fromJson clamps higher values to 3;
        // a 4 thus counts as a triple here and is a 3 in the list.
        if (json::toInt(v[kAttackStars]) >= 3)
            ++out.triples;
    }
    return out;
}
