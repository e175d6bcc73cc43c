#pragma once

// A raw war record of the service: one JSON object (a clan's war, or one player's war), kept parsed
// and shared, never changed. Members that nobody reads pass through untouched, since the stored form
// is the object's own compact text. The members that the aggregation reads on every pass are taken
// out once, with the tolerant reading rules, when the record is made.
//
// Copies share one immutable value, so records may be handed to background workers as they are.

#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "data/models/attack_outcome.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ClanWarMemberPerformance;

// "state", trimmed and upper-cased.
enum class RawWarState : quint8 {
    None,        // missing or empty
    Preparation, // PREPARATION
    InWar,       // IN_WAR, INWAR
    Ended,       // ENDED, WARENDED
    Other,
};

// War category of a record, by its war type or, failing that, its shape.
enum class RawWarCategory : quint8 { League, Competitive, Random };

// The readings of one player line (an element of a clan record's "players"), or of a player war
// record itself, which has the same members.
struct RawLine {
    json::Element object;
    std::string tag;     // trimmed text reading of "tag"
    quint64 tagHash = 0; // FNV-1a of tag, for lookups by tag
    quint32 tagId = 0;   // the tag's number in this process, the same for equal tags; 0 for no tag
    qint64 townhallLevel = 0;
    qint64 mapPosition = 0;
    qint64 attacks = 0;      // 0 when missing
    bool hasAttacks = false; // "attacks" present and not null
    qint64 stars = 0;
    double destruction = 0; // "avgDestructionPercentage" or "avgDestruction"
    double duration = 0;    // "avgDuration" or "durationSeconds"
    qint64 opponentAttacks = 0;
    qint64 bestStars = 0;       // whole reading of "bestOpponentAttackStars"
    double bestStarsReal = 0;   // real reading of the same
    double bestDestruction = 0; // "bestOpponentAttackDestructionPercentage"
    AttackOutcomeSplit split;   // of attacks and stars
};

// The figures of a line that the aggregation sums, side by side in one small value, so that its
// passes over thousands of lines read no more memory than they need.
struct RawLineFigures {
    qint64 attacks = 0;
    qint64 stars = 0;
    qint64 townhallLevel = 0;
    double destruction = 0;
    double duration = 0;
    double bestStarsReal = 0;
    double bestDestruction = 0;
    double hitRate = 0; // stars / (3 attacks), 0 without attacks
    quint32 tagId = 0;
    quint8 triples = 0, twos = 0, oneStars = 0, fails = 0; // the line's AttackOutcomeSplit
    bool defended = false;                                 // opponentAttacks >= 1

    static RawLineFigures of(const RawLine &line);
    AttackOutcomeSplit split() const { return AttackOutcomeSplit{triples, twos, oneStars, fails}; }
};

// Members of a line (or of the record itself) that only the war rows read, kept apart from RawLine
// so that the aggregation's passes over the lines stay small. A line's are read when asked for
// (RawRecord::lineExtras): rows are made for a few records only.
struct RawLineExtras {
    json::Value tag, name, warKey, army, baseStyle, attackDetails;
    json::Value opponentName;   // "opponentName", else "opponentClanName"
    json::Value opponentTag;    // "opponentTag", else "opponentClanTag"
    json::Value clanName, clanTag, startTime, state;
    qint64 defenseDuration = 0; // whole reading of "bestOpponentAttackDuration"
};

class RawRecord {
public:
    struct Facts {
        // Instants (ms since the epoch) of "endTime", "timestamp", "startTime": `has…` when the
        // member is present and not null, the instant when its text also parses.
        bool hasEnd = false, hasTimestamp = false, hasStart = false;
        std::optional<qint64> endMs, timestampMs, startMs;

        RawWarState state = RawWarState::None;
        qint64 teamSize = 0;         // whole reading of "teamSize"
        bool hasTeamSize = false;    // "teamSize" present and not null
        qint64 attacksPerMember = 0; // whole reading of "attacksPerMember"
        qint64 clanStars = 0;
        qint64 clanAttacks = 0;
        double hitRate = 0;
        double clanDestruction = 0; // "clanDestructionPercentage" or "avgDestruction"
        double opponentAvgDestruction = 0;
        std::string modality; // resolved wire text, upper case
        RawWarCategory category = RawWarCategory::Random;

        bool hasPlayersArray = false;   // "players" is an array
        qsizetype playersArraySize = 0; // all its elements
        std::vector<RawLine> players;   // its object elements, in order
        std::vector<RawLineFigures> figures;     // one per element of players
        std::vector<quint32> tagIds;             // the players' tagId, side by side
        qint64 opponentStarsSum = 0;    // sum of the lines' bestStars, saturated at the 64-bit ends
        double opponentDestructionSum = 0;

        // "clanTag" in its request form (empty when it is no tag of the game's alphabet) "_"
        // "startTime" (else "warKey") as text: the record's identity when the lists of several
        // clans are merged.
        std::string mergeKey;

        RawLine self; // the record read as a player line
        RawLineExtras selfExtras;
    };

    // An invalid record; only good for assignment.
    RawRecord() = default;

    // A record of an object element that `owner` holds; nullopt unless it is an object.
    static std::optional<RawRecord> fromElement(const json::Document &owner, json::Element element);
    // A record of an object's JSON text; nullopt unless the text is a JSON object.
    static std::optional<RawRecord> parse(std::string_view text);

    bool isValid() const { return m_d != nullptr; }
    json::Element object() const;
    // The object's compact text, members in their original order.
    std::string compact() const;
    const Facts &facts() const;
    // The row members of a line of facts().players (or of facts().self).
    static RawLineExtras lineExtras(const RawLine &line);

    // Tolerant readings of any member (json_read.h).
    json::Value member(std::string_view key) const { return json::member(object(), key); }
    // "A or B": without this overload a braced pair of literals would build one string_view from
    // two unrelated pointers.
    json::Value member(std::initializer_list<std::string_view> keys) const
    {
        return json::member(object(), keys);
    }
    QString text(std::string_view key, const QString &fallback = QString()) const
    {
        return json::toText(member(key), fallback);
    }

    // The members of the record's war row: made by `make` on the first call and kept with the
    // record, which never changes; `make` runs once even when several threads ask at once.
    using RowMembers = QList<ClanWarMemberPerformance>;
    const RowMembers &rowMembers(RowMembers (*make)(const RawRecord &)) const;

    // Same value (not only equal content).
    bool isSameAs(const RawRecord &other) const { return m_d == other.m_d; }

private:
    struct Data;
    std::shared_ptr<const Data> m_d;
};

using RawRecords = std::vector<RawRecord>;
// A record list held by the cache and read by many; never changed once shared.
using SharedRawRecords = std::shared_ptr<const RawRecords>;

namespace raw_record {

// The modality of a record: "modality" upper-cased when not blank, else "battleModifier" mapped
// (HARD_MODE → ESPORT, MINUS_ONE/TWO/THREE → LEGEND_1/2/3), else NORMAL.
std::string resolveModality(json::Element record);
// The category of a record from its members (see RawWarCategory).
RawWarCategory resolveCategory(json::Element record);
QString categoryText(RawWarCategory category);

// The local date-time of an instant of the facts.
QDateTime localTime(qint64 msecs);

} // namespace raw_record
