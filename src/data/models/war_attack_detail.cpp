#include "data/models/war_attack_detail.h"

#include <algorithm>

WarAttackDetail WarAttackDetail::fromJson(json::Element obj)
{
    static constexpr std::array<std::string_view, 13> kKeys{"order",
                                                            "clanOrder",
                                                            "clanAttackCount",
                                                            "defenderTag",
                                                            "defenderMapPosition",
                                                            "defenderTownhallLevel",
                                                            "stars",
                                                            "destructionPercentage",
                                                            "destruction",
                                                            "duration",
                                                            "previousBestStars",
                                                            "newStars",
                                                            "firstOnTarget"};
    const auto v = json::pick(obj, kKeys);
    WarAttackDetail d;
    d.order = json::toInt(v[0]);
    d.clanOrder = json::toInt(v[1]);
    d.clanAttackCount = json::toInt(v[2]);
    d.defenderTag = json::toText(v[3]);
    d.defenderMapPosition = json::toInt(v[4]);
    d.defenderTownhallLevel = json::toInt(v[5]);
    d.stars = std::clamp<qint64>(json::toInt(v[6]), 0, 3);
    d.destructionPercentage = json::toReal(v[7] ? v[7] : v[8]);
    d.duration = json::toInt(v[9]);
    d.previousBestStars = json::toInt(v[10]);
    d.newStars = json::toInt(v[11]);
    // Only the JSON value false says "not first"; a missing key, null or the text "false" do not.
    const json::Value &first = v[12];
    d.firstOnTarget = !(first && first->is_bool() && !first->get_bool().value_unsafe());
    return d;
}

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
    const simdjson::dom::array items = value->get_array().value_unsafe();
    out.reserve(qsizetype(items.size()));
    for (json::Element e : items) {
        if (!e.is_object())
            continue;
        WarAttackDetail d = fromJson(e);
        if (d.clanOrder > 0)
            out.push_back(std::move(d));
    }
    return out;
}
