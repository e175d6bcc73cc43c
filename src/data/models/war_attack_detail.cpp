#include "data/models/war_attack_detail.h"

#include <algorithm>

WarAttackDetail WarAttackDetail::fromJson(json::Element obj)
{
    WarAttackDetail d;
    d.order = json::readInt(obj, "order");
    d.clanOrder = json::readInt(obj, "clanOrder");
    d.clanAttackCount = json::readInt(obj, "clanAttackCount");
    d.defenderTag = json::readText(obj, "defenderTag");
    d.defenderMapPosition = json::readInt(obj, "defenderMapPosition");
    d.defenderTownhallLevel = json::readInt(obj, "defenderTownhallLevel");
    d.stars = std::clamp<qint64>(json::readInt(obj, "stars"), 0, 3);
    d.destructionPercentage = json::toReal(json::member(obj, {"destructionPercentage", "destruction"}));
    d.duration = json::readInt(obj, "duration");
    d.previousBestStars = json::readInt(obj, "previousBestStars");
    d.newStars = json::readInt(obj, "newStars");
    // Only the JSON value false says "not first"; a missing key, null or the text "false" do not.
    const json::Value first = json::member(obj, "firstOnTarget");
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
    for (json::Element e : json::objects(value)) {
        WarAttackDetail d = fromJson(e);
        if (d.clanOrder > 0)
            out.push_back(std::move(d));
    }
    return out;
}
