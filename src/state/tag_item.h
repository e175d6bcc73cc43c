#pragma once

// One followed player or clan of a saved-tags store, with the JSON form it is stored in.

#include "core/json/json_document.h"
#include "core/json/json_write.h"

#include <QString>

struct TagItem {
    // Normalised ("#" first) for entries the store adds; entries read from storage keep their text.
    QString tag;
    // Empty when no name is known.
    QString name;
    // 0 when no level is known.
    int thLevel = 0;
    // The player's clan; empty when unknown.
    QString clanName;
    bool favorite = false;
    // False for entries kept only for their data (clan rosters).
    bool shown = true;

    // The name, or the tag when the name is empty.
    QString displayName() const { return name.isEmpty() ? tag : name; }

    // {"tag","name","thLevel","clanName","favorite","shown"} in this order; "favorite" only when true.
    json::Ordered toJson() const;
    // Never fails: texts default to empty, an unreadable level reads as 0, "favorite" is true only
    // for the boolean true and "shown" false only for the boolean false.
    static TagItem fromJson(json::Element obj);

    bool operator==(const TagItem &) const = default;
};
