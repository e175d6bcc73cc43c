#pragma once

// The current (or last) war of one clan as the service reports it. The live war endpoint, its batch
// form and the push channel all send the same object, read with LiveWar::fromJson.

#include "core/json/json_document.h"
#include "core/json/json_read.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct LiveAttack {
    qint64 stars = 0;
    double destructionPercentage = 0.0;
    qint64 duration = 0; // seconds
    QString defenderTag;
    qint64 order = 0;

    // Numeric fields read tolerantly: numeric text as its number, anything else not a number as 0.
    static LiveAttack fromJson(json::Element obj);

    bool operator==(const LiveAttack &) const = default;
};

struct LiveMember {
    QString tag;
    qint64 townhallLevel = 0;
    QString name;
    qint64 mapPosition = 0;
    QList<LiveAttack> attacks; // in the order given

    // Throws ApiException (no status) when "attacks" is neither an array nor null.
    static LiveMember fromJson(json::Element obj);

    bool operator==(const LiveMember &) const = default;
};

struct LiveWarSide {
    QString tag;
    QString name;
    qint64 stars = 0;
    double destructionPercentage = 0.0;
    QList<LiveMember> members; // by map position, ascending

    // Throws like LiveMember::fromJson, and when "members" is neither an array nor null.
    static LiveWarSide fromJson(json::Element obj);

    // The number of attacks of all members.
    qint64 attacksUsed() const;
    // Means over all attacks of all members; none without attacks.
    std::optional<double> attackersAvgDestruction() const;
    std::optional<double> attackersAvgDuration() const;

    bool operator==(const LiveWarSide &) const = default;
};

struct LiveWar {
    LiveWarSide clan;
    LiveWarSide opponent;
    QString state; // "preparation", "inWar", "warEnded" and others as sent
    std::optional<QDateTime> endTime; // local time
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> preparationStartTime;
    qint64 attacksPerMember = 0;
    qint64 teamSize = 0;
    QString battleModifier;
    std::optional<QDateTime> fetchedAt;
    std::optional<QDateTime> dataAt;
    std::optional<QDateTime> nextDataAt;
    QString warType;
    QString warTag;
    qint64 round = 0;
    QString season;
    // The whole object, kept only for league wars (the league store merges it into its seasons).
    std::optional<json::Document> leagueJson;

    // Throws ApiException (no status, not a network failure) when "clan", "opponent" (objects),
    // "members" or "attacks" (arrays) hold a value of another kind; numeric fields never fail it
    // (numeric text reads as its number, other kinds as 0). A league war sent with 0 attacks per
    // member reads 1.
    static LiveWar fromJson(json::Element obj);

    bool isLeague() const;
    bool isEnded() const;
    bool isPreparation() const;
    // Esport or friendly rules rather than an ordinary war.
    bool isCompetitive() const;
    // (teamSize when at least 1, else the clan side's members) × attacksPerMember, saturated at the
    // 64-bit ends.
    qint64 attacksTotal() const;

    // Compares every field; leagueJson by its compact text.
    bool operator==(const LiveWar &other) const;

private:
    // The game's compact form "YYYYMMDDTHHMMSS…" as UTC, else ISO-8601; in local time.
    static std::optional<QDateTime> parseTarvokDate(const json::Value &value);
    friend struct LiveWarTestAccess;
};

// What the clan hub hands to the Now tab for each followed live war.
struct LiveStripWar {
    QString clanTag;
    QString opponentTag;
    QString clanName;
    QString opponentName;
    qint64 stars = 0;
    qint64 opponentStars = 0;
    bool inWar = false;
    QDateTime date;

    // The fields joined by "|", with inWar as "true"/"false" and the date in whole milliseconds.
    QString signature() const;

    bool operator==(const LiveStripWar &) const = default;
};
