#pragma once

// The raw ranked reply as the service sends it for one player, and the working records of the
// analysis that turns it into the ranked overview: battles as the player's battle list tells them,
// battles as the league group logs them, group members, tiers, and the season record with its JSON
// form. All values are immutable once read; nothing here keeps state between analyses.

#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "core/json/json_write.h"
#include "data/ranked/ranked_army.h"
#include "data/ranked/ranked_cycle.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The wrapped raw reply of one player.
struct RankedRawData {
    // The top-level "tag" as a tag (empty when absent).
    QString tag;
    // "fetchedAt", else the current time: the instant every computation takes as now.
    RankedInstant fetchedAt = 0;
    bool supported = false;
    std::optional<RankedInstant> trackedSince;
    // The document that holds the reply, and the reply object itself.
    json::Document document;
    json::Element reply;

    // None when the value is not an object or its "player" is not an object.
    static std::optional<RankedRawData> fromJson(const json::Document &document, json::Element value);
    static std::optional<RankedRawData> fromJson(const json::Document &document)
    {
        return fromJson(document, document.root());
    }
};

namespace ranked_analyzer {

// A parsed army with the texts the analysis writes of it, made once per share code.
struct ArmyInfo {
    ParsedArmy army;
    QString label;
    QString familyKey;
    QString styleKey;
    QString compositionKey;
    bool hasMainTroop = false;
    json::Ordered json;
};
using ArmyRef = std::shared_ptr<const ArmyInfo>;

// Parses each distinct share code once, against one catalog.
class ArmyMemo {
public:
    explicit ArmyMemo(ArmyCatalog catalog) : m_catalog(std::move(catalog)) {}
    ArmyRef parse(const std::optional<QString> &code);

private:
    ArmyCatalog m_catalog;
    QHash<QString, ArmyRef> m_parsed;
};

// One battle of the player as the battle list tells it.
struct Entry {
    bool attack = false;
    bool legend = false;
    std::optional<RankedInstant> time;
    QString opponentTag;
    std::optional<QString> opponentName;
    // The level as sent plus 1.
    std::optional<qint64> opponentTownHallLevel;
    qint64 stars = 0;
    qint64 destruction = 0;
    std::optional<qint64> durationSeconds;
    std::optional<QString> armyShareCode;
};

// One battle as the league group records it; trophies are the signed change it made.
struct Log {
    bool attack = false;
    std::optional<RankedInstant> creationTime;
    QString opponentTag;
    qint64 stars = 0;
    qint64 destruction = 0;
    qint64 trophies = 0;
};

struct Member {
    QString tag;
    QString name;
    qint64 trophies = 0;
    qint64 attacks = 0;  // wins plus losses
    qint64 defenses = 0; // wins plus losses
};

// Members in reply order; the logs are all attack logs, then all defence logs.
struct Group {
    QList<Member> members;
    QList<Log> logs;
};

struct Tier {
    qint64 id = 0;
    QString name;
    std::optional<QString> iconUrl;

    json::Ordered toJson() const;
};
using TierLookup = QHash<qint64, Tier>;

struct Battle {
    Entry entry;
    qint64 trophies = 0;
    // No log was paired with it: the trophies are an estimate.
    bool estimated = false;
    // None when the entry has no code or it does not parse.
    ArmyRef army;
};

// A group member's battle from "groupBattles".
struct GroupBattle {
    bool attack = false;
    RankedInstant time = 0;
    qint64 trophies = 0;
};
using GroupBattles = QHash<QString, QList<GroupBattle>>;

// (attack average, defence average)
struct Averages {
    double attack = 0;
    double defense = 0;
};

// The summary of a set of logs ("attacks" and "defenses" of a season).
struct LogStats {
    qint64 count = 0;
    qint64 trophies = 0;
    double avgTrophies = 0;
    double avgStars = 0;
    double avgDestruction = 0;
    qint64 threeStars = 0;
    qint64 twoStars = 0;
    qint64 oneStar = 0;
    qint64 zeroStars = 0;

    json::Ordered toJson() const;
};

struct Season {
    std::optional<qint64> seasonId;
    std::optional<QString> groupTag;
    std::optional<Tier> tier;
    RankedSpan cycle;
    std::optional<qint64> currentDay;
    RankedSpan week;
    qint64 index = 1;
    qint64 trophies = 0;
    qint64 startTrophies = 0;
    std::optional<qint64> rank;
    qint64 groupSize = 0;
    LogStats attacks;
    LogStats defenses;
    json::Ordered days = json::Ordered::array();
    std::optional<json::Ordered> projection;
    bool legend = false;
    std::optional<json::Ordered> promotion;
    std::optional<json::Ordered> demotion;
    std::optional<json::Ordered> standings;
    std::optional<qint64> battleCap;
    bool preparing = false;

    json::Ordered toJson() const;
    // The same season with "demotion" replaced; none leaves it unchanged.
    Season withDemotion(std::optional<json::Ordered> demotion) const;
};

// Private readers of the reply, exposed for the tests.

// Battle-log entries of type ranked or legend, then the stored battles not already recorded (same
// time to the millisecond, opponent and attack flag), newest first; untimed entries last.
std::vector<Entry> entries(json::Element reply);
// None unless an object; a group without keys is an empty group.
std::optional<Group> groupFrom(const json::Value &value);
Tier tierFrom(json::Element tier);
// The "tiers" list by id, then the player's tier; a later tier with an id replaces an earlier one.
TierLookup tierLookup(const std::vector<json::Element> &tiers, const json::Value &playerTier);
// The lookup's tier for the id, else a tier named "#" and the id.
Tier tierOf(qint64 id, const TierLookup &lookup);
// Pairs each entry with the nearest matching log (same attack flag, opponent, stars and
// destruction, at most 1200 s apart); each log serves once. Unpaired battles get estimated trophies.
std::vector<Battle> matchBattles(const std::vector<Entry> &entries, const QList<Log> &logs, ArmyMemo &armies);
// The averages of the attacks' and of the defences' trophies.
Averages seasonAverages(const std::vector<Battle> &battles);

double avg(const std::vector<double> &values);
// The sum divided by the count, 0 for none.
double mean(double sum, qint64 count);
// Absent unless a list. A triple whose time lies outside the range of instants is skipped.
std::optional<GroupBattles> groupBattlesFrom(const json::Value &value);
bool sameTierLastWeek(std::optional<qint64> previousId, const std::optional<Tier> &tier,
                      const std::vector<json::Element> &history);
// The trophies at place `places` of the group (1-based, highest first); absent without group or
// places, or with fewer members than places.
std::optional<qint64> closingTrophies(const std::optional<Group> &group, std::optional<qint64> places);

} // namespace ranked_analyzer
