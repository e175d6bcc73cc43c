#pragma once

// One clan war league season of a group as the statistics service relays it (the game's league group
// document and the documents of the group's wars), read tolerantly into plain values, and the small
// rules the league screens ask of it. Nothing here fails on a badly shaped document: missing members
// and values of the wrong kind read as their defaults, elements of lists that are not objects are
// dropped, and a document of a wholly unexpected shape reads as an empty group.
//
// Malformed replies never give a wrong table: a clan listed twice in the group, a member listed
// twice in a lineup and a war tag listed twice in a round count once (the first one).

#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "data/engines/ordered_map.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Raw war documents by war tag, in the order first seen; a later document of a tag replaces the
// earlier one in its place.
using CwlRawWars = OrderedMap<QString, json::Document>;

namespace cwl_analyzer {

// The league's tag rule: trimmed, upper case, "#" in front when not empty and missing. The letter O
// stays (unlike the request form of tag_form.h) and there is no minimum length; a blank text gives
// the empty text.
QString normalizeTag(const QString &text);
// The empty text, or a tag that is "0" once every "#" is removed (the game's "#0" for a war not
// drawn yet).
bool isEmptyWarTag(const QString &tag);

// A number truncated toward zero; a text parsed as a whole number (blanks and a sign allowed, "12.5"
// gives 0); anything else, a missing value included, 0.
qint64 readInt(const json::Value &value);
// A number, or a decimal text; anything else 0.
double readReal(const json::Value &value);
// Of an object of picture addresses, "small", else "medium", else "large" (null counts as missing),
// as text; none when all three are missing or the value is no object.
std::optional<QString> smallBadge(const json::Value &value);
// The text form of the value read by game_time::parse (the game's compact UTC form, else ISO-8601);
// none for anything else.
std::optional<QDateTime> readDate(const json::Value &value);

} // namespace cwl_analyzer

struct CwlGroupMember {
    QString tag;
    QString name;
    qint64 townHallLevel = 0; // "townHallLevel", else "townhallLevel"

    static CwlGroupMember fromJson(json::Element obj);
};

struct CwlGroupClan {
    QString tag;
    QString name;
    qint64 clanLevel = 0;
    std::optional<QString> badge;
    QList<CwlGroupMember> members;

    static CwlGroupClan fromJson(json::Element obj);
};

struct CwlGroup {
    QString season;            // as sent, e.g. "2024-05"
    QList<CwlGroupClan> clans; // in the group's order, each tag once
    QList<QStringList> rounds; // the war tags of each round, normalised; "#0" for a war not drawn

    static CwlGroup fromJson(json::Element obj);

    // The clan of the normalised tag; null when the group has none.
    const CwlGroupClan *clan(const QString &tag) const;
};

struct CwlAttack {
    QString attackerTag;
    QString defenderTag;
    qint64 stars = 0;
    double destructionPercentage = 0;

    static CwlAttack fromJson(json::Element obj);
};

struct CwlWarMember {
    QString tag;
    QString name;
    qint64 townHallLevel = 0; // "townhallLevel", else "townHallLevel"
    qint64 mapPosition = 0;
    QList<CwlAttack> attacks;
    qint64 opponentAttacks = 0;
    std::optional<CwlAttack> bestOpponentAttack;

    static CwlWarMember fromJson(json::Element obj);
};

struct CwlWarSide {
    QString tag;
    QString name;
    qint64 clanLevel = 0;
    std::optional<QString> badge;
    qint64 attacks = 0;
    qint64 stars = 0;
    double destructionPercentage = 0; // 0 to 100
    QList<CwlWarMember> members;      // by map position, equal positions in the order sent
    // The war document holds this side as an object. A side that is missing or of another kind reads
    // as empty values and counts as missing: no war gives a result against it.
    bool present = false;

    // A value that is no object reads as a side of empty values, not present.
    static CwlWarSide fromJson(const json::Value &value);

    // Each member's 1-based place in `members` (the place, not the map position).
    QHash<QString, int> positions() const;
};

// The result of a war for one clan: live while the battle day runs, pending before it.
enum class CwlResult { win, loss, draw, live, pending };
// The state of a round; the round timeline relies on this order.
enum class CwlRoundState { ended, inWar, preparation, undefined };

struct CwlWar {
    QString state; // "preparation", "inWar", "warEnded" and others, as sent
    qint64 teamSize = 0;
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    CwlWarSide clan;
    CwlWarSide opponent;

    // The war tag of the entry is the war's identity in CwlData::wars; it is not kept here.
    static CwlWar fromJson(json::Element obj);

    bool isInWar() const;
    bool isEnded() const;
    bool isPreparation() const;
    // The side of the (normalised) tag, or the side facing it; null when no present side has the tag
    // or, for the facing side, when it is missing.
    const CwlWarSide *side(const QString &tag) const;
    const CwlWarSide *otherSide(const QString &tag) const;
    // None when the clan is not in the war or the facing side is missing. An ended war is won by more
    // stars, then by more destruction; destructions within 1e-9 of each other draw.
    std::optional<CwlResult> resultFor(const QString &tag) const;
};

// The analysis model of one group season; never changed once built.
class CwlData {
public:
    CwlData() = default;
    // The group document (an object) and the war documents by tag as sent; tags are normalised,
    // a later document of a tag replaces an earlier one, and documents that are no objects are left out.
    static CwlData fromRaw(const json::Document &group, const CwlRawWars &wars);

    const CwlGroup &group() const { return m_group; }
    const QHash<QString, CwlWar> &wars() const { return m_wars; }
    const CwlWar *war(const QString &warTag) const;

    // The documented wars of a round (1-based) in round order; empty for a round out of range.
    QList<const CwlWar *> warsOfRound(int round) const;
    // The rounds the group lists, 7 when it lists none.
    int totalRounds() const;
    CwlRoundState roundState(int round) const;
    // The first round in war, else the first in preparation, else the last ended one, else 1.
    int currentRound() const;

private:
    CwlGroup m_group;
    QHash<QString, CwlWar> m_wars;
};

// The reply of the clan league request.
struct LeagueResponse {
    json::Document group;               // the reply's "group" when an object, else {}
    CwlRawWars wars;                    // the reply's "wars" (war tag as sent to document) when an object
    std::optional<QDateTime> fetchedAt; // "fetchedAt" read as ISO-8601, in local time

    // The entries of "wars" looked at: a group of eight clans plays seven rounds of four wars. The
    // rest of the reply's wars is not looked at.
    static constexpr size_t kMaxWars = 28;

    // Of a reply whose root is an object. The parts are copies of their own, so that the reply's
    // parse can go as soon as it is read.
    static LeagueResponse fromJson(const json::Document &reply);
};
