#pragma once

// The read-only side content of the service: the esports match agenda, the game's news, the
// community rankings and the medals won in them.

#include "core/json/json_document.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

struct StreamLink {
    QString platform;
    QString url;

    bool operator==(const StreamLink &) const = default;
};

struct MatchStream {
    QString name;
    QList<StreamLink> links;

    bool operator==(const MatchStream &) const = default;
};

struct UpcomingMatch {
    QString matchId;
    QDateTime startsAt; // local time
    QString teamA;
    QString teamB;
    std::optional<qint64> eloA;
    std::optional<qint64> eloB;
    QString competition;
    std::optional<QString> competitionLogoUrl;
    bool streamed = false;
    QString url;
    QList<MatchStream> streams;

    // The matches read from one reply, and the streams of a match and links of a stream; the rest of
    // a longer list is not looked at.
    static constexpr size_t kMaxMatches = 500;
    static constexpr size_t kMaxStreams = 16;

    // Throws ApiException (no status, not a network failure) when "eloA", "eloB" (numbers or null),
    // "competitionLogoUrl" (text or null), "streams" or a stream's "links" (arrays or null) hold a
    // value of another kind. A missing or unparsable "startsAt" gives the current time.
    static UpcomingMatch fromJson(json::Element obj);
    // The object elements of an array reply, in order; any other reply gives an empty list. Throws
    // like fromJson: one bad element fails the whole reply.
    static QList<UpcomingMatch> listFrom(json::Element reply);

    // teamB when teamA equals the name (both trimmed and lower-cased), else teamA.
    QString opponentOf(const QString &team) const;

    bool operator==(const UpcomingMatch &) const = default;
};

struct NewsPost {
    QString title;
    QString url;           // the parsed address in its normalised form
    QDateTime publishedAt; // local time

    // The elements of one reply looked at; the screens show the first three posts.
    static constexpr size_t kMaxPosts = 20;

    // None unless the element is an object with a non-blank title, an "https" address and a date.
    static std::optional<NewsPost> tryParse(json::Element element);
    // The posts of a reply that parse, in order; a reply that is not an array gives none.
    static QList<NewsPost> listFrom(json::Element reply);

    bool operator==(const NewsPost &) const = default;
};

struct CommunityPlayerEntry {
    qint64 rank = 0;
    QString tag;
    std::optional<QString> name;
    std::optional<QString> clanTag;
    std::optional<QString> clanName;
    qint64 trophies = 0;
    qint64 attacks = 0;
    std::optional<qint64> globalRank; // only when "globalRank" is a JSON number

    static CommunityPlayerEntry fromJson(json::Element obj);
    bool operator==(const CommunityPlayerEntry &) const = default;
};

struct CommunityAttackerEntry {
    qint64 rank = 0;
    QString tag;
    std::optional<QString> name;
    std::optional<QString> clanTag;
    std::optional<QString> clanName;
    qint64 attacks = 0;
    double averageStars = 0;
    double threeStarRate = 0;

    static CommunityAttackerEntry fromJson(json::Element obj);
    bool operator==(const CommunityAttackerEntry &) const = default;
};

struct CommunityDefenderEntry {
    qint64 rank = 0;
    QString tag;
    std::optional<QString> name;
    std::optional<QString> clanTag;
    std::optional<QString> clanName;
    qint64 defenses = 0;
    double averageStars = 0;
    double averageDestruction = 0;

    static CommunityDefenderEntry fromJson(json::Element obj);
    bool operator==(const CommunityDefenderEntry &) const = default;
};

struct CommunityClanEntry {
    qint64 rank = 0;
    QString tag;
    QString name;
    qint64 wars = 0;
    double starsPerAttack = 0;
    double averageDestruction = 0;

    static CommunityClanEntry fromJson(json::Element obj);
    bool operator==(const CommunityClanEntry &) const = default;
};

struct CommunityArmyEntry {
    QString shareCode;
    QString label;
    qint64 attacks = 0;
    double threeStarRate = 0;
    double averageStars = 0;

    static CommunityArmyEntry fromJson(json::Element obj);
    bool operator==(const CommunityArmyEntry &) const = default;
};

// One ranking scope of a season ("competitive", "ranked:legend1" ...).
struct CommunityScope {
    std::optional<QDateTime> seasonStart; // UTC
    std::optional<QDateTime> seasonEnd;   // UTC
    std::optional<QDateTime> computedAt;  // UTC
    bool closed = false;
    qint64 samplePlayers = 0;
    qint64 sampleClans = 0;
    QList<CommunityPlayerEntry> players;
    QList<CommunityArmyEntry> armiesMostUsed;
    QList<CommunityArmyEntry> armiesBestHitRate;
    QList<CommunityClanEntry> clans;
    QList<CommunityAttackerEntry> attackers;
    QList<CommunityDefenderEntry> defenders;

    // The entries read of each list; the rest of a longer list is not looked at.
    static constexpr size_t kMaxEntries = 200;

    // "data" and "sample" count only when they are objects; sample "players" and "clans" fall back
    // to data "samplePlayers" and "sampleClans" when absent or null.
    static CommunityScope fromJson(json::Element obj);
    // All six lists empty.
    bool isEmpty() const;

    bool operator==(const CommunityScope &) const = default;
};

struct CommunityStats {
    // By the service's scope key; values that are not objects are dropped.
    QMap<QString, CommunityScope> scopes;

    // The scopes read from one reply.
    static constexpr size_t kMaxScopes = 16;

    // None when the reply is not an object.
    static std::optional<CommunityStats> fromJson(json::Element reply);

    bool operator==(const CommunityStats &) const = default;
};

// A medal won in a community ranking.
struct CommunityBadge {
    QString scope;
    QString category;
    qint64 rank = 0;
    QString season = QStringLiteral("current");

    bool isPrevious() const { return season == QLatin1String("previous"); }
    // A medal of a ranked legend league: any scope but "competitive".
    bool isRanked() const { return scope != QLatin1String("competitive"); }

    static CommunityBadge fromJson(json::Element obj);
    bool operator==(const CommunityBadge &) const = default;
};

struct CommunityHighlights {
    // By tag (trimmed, upper case, "#" in front; the letter O is kept); tags without medals are left out.
    QMap<QString, QList<CommunityBadge>> players;
    QMap<QString, QList<CommunityBadge>> clans;
    std::optional<QDateTime> computedAt; // UTC

    // The tags read of each map, and the medals of each tag; the rest is not looked at.
    static constexpr size_t kMaxTags = 5000;
    static constexpr size_t kMaxBadges = 32;

    // A reply that is not an object gives empty highlights.
    static CommunityHighlights fromJson(json::Element reply);

    // Both maps empty.
    bool isEmpty() const { return players.isEmpty() && clans.isEmpty(); }
    // The medals of the tags (each taken once), those of a season other than "previous" first,
    // then by rank ascending.
    QList<CommunityBadge> forTags(const QStringList &tags, bool clanTags) const;

    bool operator==(const CommunityHighlights &) const = default;
};

// The named arguments of StatsRepository::getCommunityStats.
struct CommunityStatsOptions {
    bool force = false;
    bool previous = false;
};
