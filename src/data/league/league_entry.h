#pragma once

// The stored forms of the league store, as pure functions over text: a season entry (one clan's
// season: when it was fetched, the raw group and the raw wars by tag) and the not-in-league marker,
// and the entry that a pushed league war leaves in a stored season.
//
//   key                          value
//   cwl.<tag key>.<season>       {"savedAt": ISO-8601 UTC with "Z", "group": {…}, "wars": {tag: {…}}}
//   cwl.<tag key>.none           {"checkedAt": ISO-8601 UTC with "Z"}
//
// The tag key is the league tag with every "#" removed.

#include "core/json/json_document.h"
#include "data/league/cwl_model.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

// One stored season of one clan; never changed once built.
struct LeagueSnapshot {
    QString tag;    // league form (cwl_analyzer::normalizeTag)
    QString season; // the group's season text, e.g. "2024-05"
    QDateTime savedAt;
    json::Document group; // the group document as received
    CwlRawWars wars;      // raw war documents by war tag

    // Built anew on each call.
    CwlData data() const;
    // The war tags, in map order, whose document is an object with a "state" of "warEnded" in any
    // letter case.
    QStringList endedWarTags() const;
};

namespace league_entry {

inline const QString kPrefix = QStringLiteral("cwl.");

QString tagKey(const QString &tag);
// "cwl." + tag key + "."
QString clanPrefix(const QString &tag);
QString seasonKey(const QString &tag, const QString &season);
QString noneKey(const QString &tag);
// The current UTC month as the seasons write it: "2024-05".
QString monthPrefix(const QDateTime &now);

QByteArray encode(const LeagueSnapshot &snapshot);
// None unless the text is a JSON object whose "group" is an object. A missing or unreadable
// "savedAt" reads as `now`, "wars" that is no object as no wars.
std::optional<LeagueSnapshot> decode(std::string_view text, const QString &tag, const QString &season,
                                     const QDateTime &now);

QByteArray encodeMarker(const QDateTime &checkedAt);
// The marker's "checkedAt"; none when the text is no marker or the time does not read.
std::optional<QDateTime> markerTime(std::string_view text);

// The top-level members of a pushed league war that the stored entry leaves out.
bool isPushOnlyKey(std::string_view key);
// What a pushed league war (an object) leaves in a stored season: the pushed object without its
// push-only members, with the members that the stored war of that tag has and the push lacks (badges,
// levels, attack counts, best opponent attacks) filled in from it. Sides are matched by tag, lineup
// members by tag, attacks by their order (else the defender's tag).
json::Document liveEntry(const json::Document &pushed, const json::Document *stored);

} // namespace league_entry
