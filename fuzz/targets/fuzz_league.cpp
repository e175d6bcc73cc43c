// The league readers over one input: an object as the clan league reply (the model, the table, the
// rounds, the players, the zones, the stored entry written and read again, the entry a push leaves)
// and as a stored season entry and a not-in-league marker; an array as a player's war records (his
// past league seasons).

#include "core/json/json_document.h"
#include "data/league/cwl_analyzer.h"
#include "data/league/cwl_history.h"
#include "data/league/cwl_leagues.h"
#include "data/league/league_entry.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// A fixed clock makes a run repeatable: the same input gives the same result on whatever day it is
// tried. The moment falls in the month of the season key used below.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1780000000000);

// Holds the table to rules that no input may break: one row for each clan of the group, ranks
// counting up from 1 without gaps, and points that never rise from one row to the next.
void checkTable(const CwlData &data)
{
    const QList<CwlStanding> rows = CwlAnalyzer::standings(data);
    FUZZ_CHECK(rows.size() == data.group().clans.size());
    qint64 wars = 0;
    // Rounds are numbered from 1, so the last one has the number rounds.size().
    for (int r = 1; r <= int(data.group().rounds.size()); ++r)
        wars += data.warsOfRound(r).size();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        FUZZ_CHECK(rows[i].rank == int(i) + 1);
        // Each row is as long as the season, so a round in which the clan has no result must still
        // take its place in the list.
        FUZZ_CHECK(rows[i].results.size() == data.totalRounds());
        // At most a result for each side of each war.
        FUZZ_CHECK(rows[i].wins + rows[i].draws + rows[i].losses <= 2 * wars);
        // Only points are compared, since rows level on points may be ordered by something else.
        if (i > 0)
            FUZZ_CHECK(rows[i - 1].points >= rows[i].points);
    }
    for (const qint64 id : {48000000LL, 48000003LL, 48000016LL, 48000022LL}) {
        // The index runs one step past both ends (-1 and rows.size()), so a row outside the table
        // is asked for as well and must give no zone.
        for (int i = -1; i <= int(rows.size()); ++i) {
            if (const auto zone = cwl_leagues::cwlZoneOf(CwlLeagues::byId(id), rows, i)) {
                FUZZ_CHECK(i >= 0 && i < rows.size());
                // A distance may be absent, which counts as 0 here and passes; one that is present
                // must not be negative.
                FUZZ_CHECK(zone->lead.value_or(0) >= 0 && zone->behindSafety.value_or(0) >= 0);
                FUZZ_CHECK(zone->behindPromotion.value_or(0) >= 0 && zone->aboveRelegation.value_or(0) >= 0);
            }
        }
    }
}

// Runs the readings on one season. It is called both for a decoded entry and for a reply, so its
// checks may not assume that clans, rounds or wars are there.
void checkModel(const CwlData &data)
{
    checkTable(data);
    const int current = data.currentRound();
    // A group without rounds still has a current round, 1: max(1, 0) leaves 1 as the only value
    // that passes. With 7 rounds, 1 to 7 pass.
    FUZZ_CHECK(current >= 1 && current <= std::max<int>(1, int(data.group().rounds.size())));
    // Starts at 0 and ends one past the last round, so that rounds that don't exist are read too.
    for (int r = 0; r <= data.totalRounds() + 1; ++r) {
        // With no clans, value(0) gives a default clan instead of reading outside the list.
        const CwlRound round = CwlAnalyzer::round(data, r, data.group().clans.value(0).tag);
        FUZZ_CHECK(round.wars.size() == data.warsOfRound(r).size());
        // Round r stands at index r - 1, and value() gives an empty list outside the range. For r
        // = 0 it reads index -1, gets size 0, and so demands a round without wars. A round may
        // show fewer wars than the group lists, but not more.
        FUZZ_CHECK(data.group().rounds.value(r - 1).size() >= round.wars.size());
    }
    const QList<CwlPlayer> players = CwlAnalyzer::players(data);
    // Players with a war come first: after the first player with 0 wars, each later one must have
    // 0 too.
    for (qsizetype i = 1; i < players.size(); ++i)
        FUZZ_CHECK(players[i - 1].wars > 0 || players[i].wars == 0);
    // The sorts work on a copy, because the code below still takes the first player of the
    // original order.
    QList<CwlPlayer> sorted = players;
    for (const CwlPlayerSort sort :
         {CwlPlayerSort::destruction, CwlPlayerSort::attacks, CwlPlayerSort::defense, CwlPlayerSort::stars})
        CwlAnalyzer::sortPlayers(sorted, sort);
    if (!players.isEmpty()) {
        for (const CwlPlayerRound &r : CwlAnalyzer::playerRounds(data, players.first().tag)) {
            FUZZ_CHECK(r.member.tag == players.first().tag);
            // A position counts from 1 within the members of the player's own side.
            FUZZ_CHECK(r.position >= 1 && r.position <= r.side.members.size());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The same bytes are tried in each role in turn. The marker and the stored entry take the raw
    // text, and whatever they make of it, the text is then parsed as JSON, where the kind of root
    // picks the remaining checks.
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    (void)league_entry::markerTime(text);
    if (const auto entry =
            league_entry::decode(text, QStringLiteral("#2ABC"), QStringLiteral("2026-05"), kNow)) {
        checkModel(entry->data());
        (void)entry->endedWarTags();
    }
    const auto doc = json::Document::parse(text);
    if (!doc)
        return 0;

    if (doc->root().is_array()) {
        RawRecords records;
        for (const json::Element e : json::objects(doc->root())) {
            // An element that gives no record is left out, and the rest still count.
            if (auto r = RawRecord::fromElement(*doc, e))
                records.push_back(*r);
        }
        const QList<CwlPastSeason> seasons = CwlHistory::seasons(records);
        for (qsizetype i = 0; i < seasons.size(); ++i) {
            const CwlPastSeason &s = seasons[i];
            FUZZ_CHECK(!s.wars.isEmpty());
            // Year and month become one number that sorts by time: 2026-01 gives 202601, above
            // 202512 for 2025-12. The strict comparison asks for newest first and also rules out
            // the same month twice.
            if (i > 0)
                FUZZ_CHECK(seasons[i - 1].year * 100 + seasons[i - 1].month > s.year * 100 + s.month);
            // Within a season the order is the reverse, oldest war first, and equal times may
            // stand side by side.
            for (qsizetype w = 1; w < s.wars.size(); ++w)
                FUZZ_CHECK(s.wars[w - 1].timestamp <= s.wars[w].timestamp);
            (void)s.avgDestruction();
            (void)s.avgDefenseStars();
            (void)s.threeStars();
        }
        return 0;
    }
    if (!doc->root().is_object())
        return 0;

    const LeagueResponse reply = LeagueResponse::fromJson(*doc);
    const CwlData model = CwlData::fromRaw(reply.group, reply.wars);
    checkModel(model);

    // Stored and read again, the season is the same.
    LeagueSnapshot snapshot;
    snapshot.tag = QStringLiteral("#2ABC");
    snapshot.season = QStringLiteral("2026-05");
    snapshot.savedAt = kNow;
    snapshot.group = reply.group;
    snapshot.wars = reply.wars;
    const QByteArray stored = league_entry::encode(snapshot);
    // The entry is read with a clock one day later than it was saved, so the savedAt check below
    // can pass only if the time comes from the stored text and not from the reading clock.
    const auto again = league_entry::decode(std::string_view(stored.constData(), size_t(stored.size())),
                                            snapshot.tag, snapshot.season, kNow.addDays(1));
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->savedAt == kNow);
    FUZZ_CHECK(again->group.compact() == reply.group.compact());
    FUZZ_CHECK(again->wars.size() == reply.wars.size());
    // Writing the decoded entry again must give the same bytes, which covers whatever encode
    // writes beyond the fields compared above.
    FUZZ_CHECK(league_entry::encode(*again) == stored);

    // The entry a push of this object leaves, over each stored war, is an object that a repeat of the
    // push leaves unchanged.
    const json::Document pushedAlone = league_entry::liveEntry(*doc, nullptr);
    // Null stands for no earlier entry to build on; the push alone must already make an object.
    FUZZ_CHECK(pushedAlone.root().is_object());
    for (const auto &[tag, war] : reply.wars) {
        const json::Document entry = league_entry::liveEntry(*doc, &war);
        FUZZ_CHECK(entry.root().is_object());
        // The first result is fed back as the earlier entry of the same push. Compact texts are
        // compared, so a member that moved or was added twice would show up.
        FUZZ_CHECK(league_entry::liveEntry(*doc, &entry).compact() == entry.compact());
    }
    return 0;
}
