#pragma once

// The identity data that the screens show beside the war statistics, and the hits of the clan and
// player searches. Plain values read from the service's replies.
//
// Reading rules: a text field takes the value's text form (a number gives its decimal text, a
// missing value the empty text); an integer field uses the tolerant integer reader (a text that is
// no decimal integer, such as "12.5", reads 0). Picture URLs are taken from a picture object by
// preference order; where the service may send a fallback picture object instead ("iconUrls" for
// "badgeUrls", the league's "icons" for "iconUrls"), that object, and the chosen URL, must be of the
// right kind, or the whole reply is unreadable.

#include "core/json/json_document.h"
#include "core/json/json_write.h"

#include <QString>

#include <optional>

struct PlayerProfile {
    QString tag;
    QString name;
    qint64 townHallLevel = 0;
    qint64 expLevel = 0;
    qint64 trophies = 0;
    qint64 bestTrophies = 0;
    qint64 warStars = 0;
    QString role; // "leader", "coLeader", "admin", "member" or any text the service sends
    qint64 donations = 0;
    qint64 donationsReceived = 0;
    QString clanTag;  // empty for a player in no clan
    QString clanName; // empty for a player in no clan
    qint64 clanLevel = 0;
    std::optional<QString> clanBadgeUrl; // large, else medium, else small
    QString leagueName;
    std::optional<QString> leagueIconUrl; // large, else medium, else small

    // The service's nested reply; none when it is no object or a picture entry is of the wrong kind.
    static std::optional<PlayerProfile> fromJson(json::Element reply);
    // The flat form, absent URLs as null.
    json::Ordered toJson() const;
    // The role in the current language; an unknown role as it is.
    QString roleLabel() const;

    bool operator==(const PlayerProfile &) const = default;
};

struct ClanProfile {
    QString tag;
    QString name;
    qint64 clanLevel = 0;
    qint64 members = 0;
    qint64 warWins = 0;
    qint64 warWinStreak = 0;
    QString warLeagueName;
    std::optional<QString> badgeUrl; // large, else medium, else small
    qint64 warLeagueId = 0;
    // small, else medium, else tiny; only a non-empty text, never a failure.
    std::optional<QString> warLeagueIconUrl;
    // Only a JSON boolean counts.
    std::optional<bool> isWarLogPublic;

    // The service's reply; none when it is no object or a badge entry is of the wrong kind.
    static std::optional<ClanProfile> fromJson(json::Element reply);
    json::Ordered toJson() const;

    bool operator==(const ClanProfile &) const = default;
};

struct SearchHit {
    QString tag;
    QString name;
    QString clanName;         // empty for clan hits
    qint64 townhallLevel = 0; // 0 for clan hits

    // The hits read from one search reply; the rest of a longer reply is not looked at.
    static constexpr size_t kMaxHits = 50;

    static SearchHit fromClanJson(json::Element hit);
    // "townhallLevel" must be a number (truncated toward zero), null or missing (0); none for a
    // value of another kind.
    static std::optional<SearchHit> fromPlayerJson(json::Element hit);

    bool operator==(const SearchHit &) const = default;
};
