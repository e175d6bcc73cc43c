#pragma once

// Who may see and edit tactical data (the army and base-layout tags of attacks), decided from the
// unexpired verified accounts: a player of the clan's stored wars, or a leader or co-leader of the
// clan as the service says. The gate is the client's only; the service checks every edit itself.

#include "state/verified_accounts.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class StatsRepository;

class TacticalAccess {
public:
    TacticalAccess() = delete;

    // "#" and the clan tag of a war key (3 to 12 characters of the tag alphabet followed by ten
    // digits, "#" and letter case ignored); empty when the key has another shape.
    static QString clanTagFromWarKey(const QString &warKey);

    // False without an active account or a clan tag. Asks the service about leadership only when no
    // active account is among the participants and the clan's stored players.
    static QCoro::Task<bool> canViewClan(StatsRepository &repository, QString clanTag,
                                         QStringList participants = {});
    // True at once for an active account's own tag; otherwise whether any clan named by the war keys
    // may be viewed, asked in order of first appearance.
    static QCoro::Task<bool> canViewPlayer(StatsRepository &repository, QString playerTag,
                                           QStringList warKeys);
    // The first active account that took part in the war (the participants, the player, the stored
    // players of that war); else the first that leads or co-leads the war's clan; else none.
    static QCoro::Task<std::optional<VerifiedAccount>> editorFor(StatsRepository &repository,
                                                                 QStringList participants,
                                                                 std::optional<QString> playerTag,
                                                                 QString warKey);
};
