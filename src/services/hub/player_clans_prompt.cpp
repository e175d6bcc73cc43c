/*
 * Holds the sheet's selection as an unordered set that starts with at most one tag; toggle flips
 * entries, and chosen walks the given list to restore its order, dropping selected tags that list
 * lacks.
 */
#include "services/hub/player_clans_prompt.h"

PlayerClansSheetState::PlayerClansSheetState(const QList<PlayerClan> &clans,
                                             const std::optional<QString> &currentClanTag)
{
    if (clans.isEmpty())
        return;
    for (const PlayerClan &clan : clans) {
        if (currentClanTag && clan.tag == *currentClanTag) {
            m_selected.insert(clan.tag);
            return;
        }
    }
    // Needs the empty check above, since first() requires an element.
    m_selected.insert(clans.first().tag);
}

void PlayerClansSheetState::toggle(const QString &tag)
{
    if (!m_selected.remove(tag))
        m_selected.insert(tag);
}

QStringList PlayerClansSheetState::chosen(const QList<PlayerClan> &clans) const
{
    QStringList tags;
    for (const PlayerClan &clan : clans) {
        if (m_selected.contains(clan.tag))
            tags.append(clan.tag);
    }
    return tags;
}
