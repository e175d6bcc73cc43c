#pragma once

// What the player clans sheet is shown with: the player hub's offer of the clans a player fought
// for when the player has no war in the clan scope; and the sheet's selection.

#include "data/models/player_summary.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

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

// The selection of the sheet: the current clan when listed, else the first one.
class PlayerClansSheetState {
public:
    PlayerClansSheetState(const QList<PlayerClan> &clans, const std::optional<QString> &currentClanTag);

    const QSet<QString> &selected() const { return m_selected; }
    bool isSelected(const QString &tag) const { return m_selected.contains(tag); }
    void toggle(const QString &tag);
    // The chosen tags in the list's order.
    QStringList chosen(const QList<PlayerClan> &clans) const;

private:
    QSet<QString> m_selected;
};
