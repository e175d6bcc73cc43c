#pragma once

// What the war recap shows, without widgets: the result of the war and its word and colour, the
// war's standout member, the list of cards with their page colours, the roster's order and the
// small texts of the cards. The recap page builds its cards from this.

#include "data/models/recent_clan_war.h"
#include "data/models/recent_player_war.h"
#include "services/hub/hub_tone.h"

#include <QList>
#include <QString>

#include <optional>

enum class RecapResult { win, loss, draw, unknown };

enum class RecapCardKind { result, standout, you, roster };

namespace war_recap_screen {

// Rows of the roster card.
inline constexpr int kRosterRows = 6;

// The war's result, upper-cased: WIN; LOSE or LOSS; DRAW or TIE; anything else is unknown.
RecapResult recapResultOf(const RecentClanWar &war);
QString recapResultLabel(RecapResult result);
// Win: accent; loss: bad; draw and unknown: dim.
HubTone recapResultTone(RecapResult result);

// The members who attacked, best first: more stars; on equal stars more destruction, where values
// within 1e-9 of each other count as equal; then the shorter average time. Members equal on all
// three keep their order.
QList<ClanWarMemberPerformance> standoutOrder(const QList<ClanWarMemberPerformance> &members);
// The first of standoutOrder, or none when nobody attacked.
std::optional<ClanWarMemberPerformance> recapStandout(const RecentClanWar &war);
// The roster card's order: the members who attacked, by stars, then destruction, both exactly.
QList<ClanWarMemberPerformance> rosterOrder(const QList<ClanWarMemberPerformance> &members);

// "15v15 · Normal": team size, "v", team size, " · " and the modality capitalised.
QString formatLine(qint64 teamSize, const QString &modality);
// stars / attacks rounded half away from zero and clamped to 0..3; 0 without attacks.
int starsPerAttack(qint64 stars, qint64 attacks);
// The first grapheme of the trimmed name, upper-cased; "?" for a blank name.
QString initialOf(const QString &name);
// Tags equal once every "#" is removed and both are upper-cased.
bool sameTag(const QString &a, const QString &b);
// The tone of a star row of `count` stars: 3 good, 2 accent, 0 or 1 bad.
HubTone starsTone(int count);

// The texts of the cards in the current language.
QString ownSideName(const RecentClanWar &war);      // trimmed clanName or "Your clan"
QString opponentSideName(const RecentClanWar &war); // trimmed opponentName or "Opponent"
// The clan war's trimmed clan name or, when blank, the player war's; then the short date.
QString headerSubtitle(const RecentClanWar &clanWar, const RecentPlayerWar &playerWar);
// The second stat of the result card: "<triples> of <all>" over the members' attack details, or
// the star efficiency when no member has any; with its label.
struct ResultStat {
    QString value;
    QString label;
};
ResultStat resultSecondStat(const RecentClanWar &war);
QString destructionLabel(const RecentClanWar &war);
QString standoutSentence(const ClanWarMemberPerformance &member);
// The caption under the standout's stars: "TH 14 · #3", or "#3" below town hall 1.
QString standoutCaption(const ClanWarMemberPerformance &member);
// One attack of the own-war card: destruction, time when known, target position when known.
QString attackLine(const WarAttackDetail &attack);
QString rosterCount(int attackers);

} // namespace war_recap_screen

// One card of the recap: what it shows, its name (not displayed) and the tone of its page.
struct RecapCardEntry {
    RecapCardKind kind;
    QString name;
    HubTone tint;
};

// The recap's fixed configuration and the card shown.
class WarRecapScreenState {
public:
    WarRecapScreenState(RecentClanWar clanWar, QString playerName, QString playerTag, RecentPlayerWar playerWar);

    const RecentClanWar &clanWar() const { return m_clanWar; }
    const RecentPlayerWar &playerWar() const { return m_playerWar; }
    const QString &playerName() const { return m_playerName; }
    const QString &playerTag() const { return m_playerTag; }

    // Result, then standout (when someone attacked), your war, then roster (when someone attacked).
    // Built afresh on every call, in the theme and language in force.
    QList<RecapCardEntry> cards() const;
    int cardCount() const;
    RecapResult result() const { return war_recap_screen::recapResultOf(m_clanWar); }
    std::optional<ClanWarMemberPerformance> standout() const { return war_recap_screen::recapStandout(m_clanWar); }
    bool standoutIsYou() const;

    // The page index, clamped to the cards.
    int page() const;
    // Shows card i, clamped to the cards; true when the page changed.
    bool go(int i);

    static bool same(const QString &a, const QString &b) { return war_recap_screen::sameTag(a, b); }

private:
    RecentClanWar m_clanWar;
    QString m_playerName;
    QString m_playerTag;
    RecentPlayerWar m_playerWar;
    int m_page = 0;
};
