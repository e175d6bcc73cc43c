#pragma once

// What the player clans sheet is shown with: the player hub's offer of the clans a player fought
// for when the player has no war in the clan scope.

#include "data/models/player_summary.h"

#include <QList>
#include <QString>

#include <optional>

struct PlayerClansPrompt {
    QString playerName;
    // The names (or tags) of the clans of the scope, joined by ", ".
    QString scopeText;
    // Most wars first.
    QList<PlayerClan> clans;
    // Normalised; none when the player's clan is unknown.
    std::optional<QString> currentClanTag;
};
