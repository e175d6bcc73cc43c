/*
 * Turns a TagItem into its stored JSON object and back; reading falls back field by field, so a
 * partly damaged entry still yields an item.
 */
#include "state/tag_item.h"

#include "core/json/json_read.h"

#include <limits>

json::Ordered TagItem::toJson() const
{
    json::Ordered out = json::Ordered::object();
    out["tag"] = json::toStd(tag);
    out["name"] = json::toStd(name);
    out["thLevel"] = thLevel;
    out["clanName"] = json::toStd(clanName);
    // Left out when false, since reading a missing "favorite" gives false as well.
    if (favorite)
        out["favorite"] = true;
    out["shown"] = shown;
    return out;
}

TagItem TagItem::fromJson(json::Element obj)
{
    TagItem item;
    item.tag = json::readText(obj, "tag");
    item.name = json::readText(obj, "name");
    item.clanName = json::readText(obj, "clanName");
    // Only a number is a level; a text or any other kind reads as no level rather than failing.
    const json::Value level = json::member(obj, "thLevel");
    if (json::isNumber(level)) {
        const qint64 value = json::toInt(level);
        // Checked in 64 bits before narrowing: 4294967313 would otherwise wrap to 17, whereas here
        // thLevel keeps its 0.
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            item.thLevel = int(value);
    }
    item.favorite = json::toBool(json::member(obj, "favorite"), false);
    item.shown = json::toBool(json::member(obj, "shown"), true);
    return item;
}
