/*
 * Turns app data into the flat key and text pairs that home-screen widgets show. Each builder
 * takes its data and the current time and returns a WidgetPayload whose keys start with the
 * widget's prefix, such as war_ or rk_. With nothing to show, the builders fall back on
 * nonePayload, whose state is "none". Texts are put in the current language here, while moments
 * under the _time_ms keys travel as epoch milliseconds in text. The builders keep no state between
 * calls.
 */
#include "services/widget_snapshots.h"

#include "core/format.h"
#include "core/l10n.h"
#include "data/league/cwl_analyzer.h"
#include "data/league/cwl_next.h"
#include "data/ranked/ranked_screen_logic.h"
#include "data/ranked/ranked_zones.h"

#include <algorithm>
#include <cmath>

namespace home_widget_kind {

// Gives the start of the kind's payload keys, which has to match the literals used by the builders
// below. wars leaves the switch and shares the final return, so a value outside the enumerators
// also yields "fw". With no default case, compilers that check enum switches can point out a new
// kind.
QString keyPrefix(HomeWidgetKind kind)
{
    switch (kind) {
    case HomeWidgetKind::war:
        return QStringLiteral("war");
    case HomeWidgetKind::ranked:
        return QStringLiteral("rk");
    case HomeWidgetKind::match:
        return QStringLiteral("mt");
    case HomeWidgetKind::cwl:
        return QStringLiteral("cw");
    case HomeWidgetKind::wars:
        break;
    }
    return QStringLiteral("fw");
}

// Has the same shape as keyPrefix but gives the long name: ranked is "ranked" here and "rk" there.
// The two texts are not interchangeable.
QString name(HomeWidgetKind kind)
{
    switch (kind) {
    case HomeWidgetKind::war:
        return QStringLiteral("war");
    case HomeWidgetKind::ranked:
        return QStringLiteral("ranked");
    case HomeWidgetKind::match:
        return QStringLiteral("match");
    case HomeWidgetKind::cwl:
        return QStringLiteral("cwl");
    case HomeWidgetKind::wars:
        break;
    }
    return QStringLiteral("wars");
}

} // namespace home_widget_kind

// Replaces the value in place when the key exists, so a key occurs once and keeps its first
// position. The search is linear, which suits the few dozen keys of a payload.
void WidgetPayload::set(const QString &key, const QString &value)
{
    for (auto &entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

// A missing key and a key set to empty text both come back empty; contains tells them apart.
QString WidgetPayload::value(const QString &key) const
{
    for (const auto &entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    return QString();
}

bool WidgetPayload::contains(const QString &key) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto &entry) { return entry.first == key; });
}

QStringList WidgetPayload::keys() const
{
    QStringList list;
    for (const auto &entry : m_entries)
        list.append(entry.first);
    return list;
}

namespace widget_snapshots {

namespace {

// Row counts are fixed: followedWars writes keys for 8 rows and nextMatch for 5 whenever it has a
// match, with empty texts in the unused ones.
constexpr int kFollowedRows = 8;
constexpr int kMatchRows = 5;
// Two hours in seconds: a match that started at 18:00 is still kept at 20:00 exactly and is gone a
// second later.
constexpr qint64 kMatchKeptSecs = 7200;

// Writes "0" for a missing moment, so the key holds a number in either case.
QString msText(const std::optional<QDateTime> &at)
{
    return at ? QString::number(at->toMSecsSinceEpoch()) : QStringLiteral("0");
}

// Sets just the state, label, title and update line under the prefix. The other keys of the widget
// are absent from this payload, so its reader has to look at the state first.
WidgetPayload nonePayload(const QString &prefix, const QString &label, const QString &message, const QDateTime &now)
{
    WidgetPayload payload;
    payload.set(prefix + QStringLiteral("_state"), QStringLiteral("none"));
    payload.set(prefix + QStringLiteral("_label"), label);
    payload.set(prefix + QStringLiteral("_title"), message);
    payload.set(prefix + QStringLiteral("_updated"), updatedLine(now));
    return payload;
}

QString attacksWord(qint64 n)
{
    return n == 1 ? L10n::tr("ataque", "attack", "ataque") : L10n::tr("ataques", "attacks", "ataques");
}

// Tells the player how many attacks are left, and gives an empty text outside battle, without a
// tag or when the tag is not among the own clan's members. With 2 attacks per member and 1 used,
// the English text is "You have 1 attack left"; with 2 used it is "You already attacked".
QString ownAttacksText(const LiveWar &war, const QString &playerTag, qint64 perMember)
{
    if (war.state != QLatin1String("inWar") || playerTag.isEmpty())
        return QString();
    const LiveMember *member = nullptr;
    for (const LiveMember &m : war.clan.members) {
        if (m.tag.compare(playerTag, Qt::CaseInsensitive) == 0) {
            member = &m;
            break;
        }
    }
    if (!member)
        return QString();
    // More recorded attacks than allowed would give a negative number, which the clamp turns into
    // 0. The clamp needs perMember to be at least 0; war passes 1 or more.
    const qint64 left = std::clamp<qint64>(perMember - member->attacks.size(), 0, perMember);
    if (left == 0)
        return L10n::tr("Você já atacou", "You already attacked", "Ya atacaste");
    const QString n = QString::number(left);
    // All three candidates are built before one is picked. attacksWord already answers in the
    // current language, so the candidates for the other languages can be mixed, but they are not
    // the ones shown.
    return L10n::tr(QStringLiteral("Você tem ") + n + QLatin1Char(' ') + attacksWord(left),
                    QStringLiteral("You have ") + n + QLatin1Char(' ') + attacksWord(left) + QStringLiteral(" left"),
                    QStringLiteral("Te ") + (left == 1 ? QStringLiteral("queda") : QStringLiteral("quedan")) +
                        QLatin1Char(' ') + n + QLatin1Char(' ') + attacksWord(left));
}

// For 15 members with 2 attacks each and 12 attacks used, the first part is "12/30 attacks",
// followed by the destruction percentage. An unknown team size of 0 leaves out the first part
// instead of showing a total of 0.
QString sideDetail(const LiveWarSide &side, qint64 teamSize, qint64 perMember)
{
    QStringList parts;
    if (teamSize > 0) {
        parts.append(QString::number(side.attacksUsed()) + QLatin1Char('/') + QString::number(teamSize * perMember) +
                     QLatin1Char(' ') + L10n::tr("ataques", "attacks", "ataques"));
    }
    parts.append(Format::dec1(side.destructionPercentage) + QLatin1Char('%'));
    return parts.join(QStringLiteral(" · "));
}

} // namespace

QString clockText(const QDateTime &at)
{
    return at.toString(QStringLiteral("HH:mm"));
}

QString updatedLine(const QDateTime &now)
{
    return L10n::tr("Atualizado", "Updated", "Actualizado") + QLatin1Char(' ') + clockText(now.toLocalTime());
}

// Describes the live war in one of three states, preparation, battle or ended; a missing war or
// another state text gives the "none" payload. The own clan's values go under the war_my_ keys and
// the opponent's under war_op_.
WidgetPayload war(const std::optional<LiveWar> &live, const QDateTime &now, const QString &playerTag)
{
    const QString label = L10n::tr("Guerra ao vivo", "Live war", "Guerra en vivo");
    const bool prep = live && live->state == QLatin1String("preparation");
    const bool battle = live && live->state == QLatin1String("inWar");
    const bool ended = live && live->state == QLatin1String("warEnded");
    // Each flag includes the check that live holds a value, so the code after this return may
    // dereference it.
    if (!prep && !battle && !ended)
        return nonePayload(QStringLiteral("war"), label, L10n::tr("Sem guerra agora", "No war right now", "Sin guerra ahora"), now);

    // Missing numbers get a fallback: the team size becomes the own clan's member count, and the
    // attacks per member become 2. Both feed the totals in sideDetail.
    const qint64 teamSize = live->teamSize >= 1 ? live->teamSize : live->clan.members.size();
    const qint64 perMember = live->attacksPerMember >= 1 ? live->attacksPerMember : 2;
    QString format;
    if (live->isLeague()) {
        format = L10n::tr("Liga", "League", "Liga") + QStringLiteral(" · ") + L10n::tr("Rodada", "Round", "Ronda");
        // A league war of 15 against 15 in round 3 reads "15v15 · League · Round 3/7". Without a
        // known round the number and "/7" are left out.
        if (live->round >= 1)
            format += QLatin1Char(' ') + QString::number(live->round) + QStringLiteral("/7");
    } else {
        format = live->isCompetitive() ? L10n::tr("Competitiva", "Competitive", "Competitiva")
                                      : L10n::tr("Clássica", "Classic", "Clásica");
    }
    if (teamSize > 0)
        format = QString::number(teamSize) + QLatin1Char('v') + QString::number(teamSize) + QStringLiteral(" · ") + format;

    // Preparation counts down to the start and battle to the end. An ended war leaves this empty,
    // which gives "0" as the time and an empty time label.
    std::optional<QDateTime> time;
    if (prep)
        time = live->startTime;
    else if (battle)
        time = live->endTime;

    WidgetPayload payload;
    payload.set(QStringLiteral("war_state"), prep ? QStringLiteral("prep") : (battle ? QStringLiteral("war") : QStringLiteral("ended")));
    payload.set(QStringLiteral("war_label"), prep ? L10n::tr("Preparação", "Preparation", "Preparación")
                                                  : (ended ? L10n::tr("Guerra encerrada", "War ended", "Guerra terminada") : label));
    payload.set(QStringLiteral("war_format"), format);
    payload.set(QStringLiteral("war_my_name"), live->clan.name);
    payload.set(QStringLiteral("war_op_name"), live->opponent.name);
    payload.set(QStringLiteral("war_my_stars"), QString::number(live->clan.stars));
    payload.set(QStringLiteral("war_op_stars"), QString::number(live->opponent.stars));
    payload.set(QStringLiteral("war_my_detail"), sideDetail(live->clan, teamSize, perMember));
    payload.set(QStringLiteral("war_op_detail"), sideDetail(live->opponent, teamSize, perMember));
    payload.set(QStringLiteral("war_mine"), ownAttacksText(*live, playerTag, perMember));
    payload.set(QStringLiteral("war_time_ms"), msText(time));
    payload.set(QStringLiteral("war_time_label"), prep ? L10n::tr("Começa em", "Starts in", "Empieza en")
                                                       : (battle ? L10n::tr("Termina em", "Ends in", "Termina en") : QString()));
    payload.set(QStringLiteral("war_updated"), updatedLine(now));
    return payload;
}

// Lists the wars of the followed clans in numbered rows, with keys such as fw_1_my and fw_1_op.
// The state is "war" as soon as one of the wars is in battle, else "prep".
WidgetPayload followedWars(const QList<WidgetWar> &wars, const QDateTime &now)
{
    const QString label = L10n::tr("Guerras", "Wars", "Guerras");
    auto row = [](int n, const char *field) { return QStringLiteral("fw_%1_%2").arg(n).arg(QLatin1String(field)); };
    static const char *const kFields[] = {"my", "op", "ms", "os", "flag"};
    WidgetPayload payload;
    QList<WidgetWar> sorted = wars;
    if (wars.isEmpty()) {
        payload = nonePayload(QStringLiteral("fw"), label,
                              L10n::tr("Nenhuma guerra dos seus clãs agora", "None of your clans is at war right now",
                                       "Ningún clan tuyo está en guerra"),
                              now);
        payload.set(QStringLiteral("fw_count"), QStringLiteral("0"));
    } else {
        // Wars in battle come first, then those with a known time, then the earlier time. A battle
        // ending at 21:00 therefore precedes a preparation ending at 19:00. Two wars without a
        // time compare as equal, and the stable sort keeps them in the order given.
        std::stable_sort(sorted.begin(), sorted.end(), [](const WidgetWar &a, const WidgetWar &b) {
            if (a.inWar != b.inWar)
                return a.inWar;
            if (bool(a.time) != bool(b.time))
                return bool(a.time);
            return a.time && *a.time < *b.time;
        });
        const bool anyInWar = std::any_of(wars.begin(), wars.end(), [](const WidgetWar &w) { return w.inWar; });
        payload.set(QStringLiteral("fw_state"), anyInWar ? QStringLiteral("war") : QStringLiteral("prep"));
        payload.set(QStringLiteral("fw_label"), label);
        // Counts all the wars, not just the rows: with 10 wars this says "10" while 8 are listed.
        payload.set(QStringLiteral("fw_count"), QString::number(wars.size()));
        payload.set(QStringLiteral("fw_updated"), updatedLine(now));
    }
    // Rows past the end are written as empty texts, also when there is no war. If the reader keeps
    // old values, a shorter list then overwrites the rows of a longer one.
    for (int n = 1; n <= kFollowedRows; ++n) {
        if (n <= sorted.size() && !wars.isEmpty()) {
            const WidgetWar &w = sorted[n - 1];
            payload.set(row(n, "my"), w.myName);
            payload.set(row(n, "op"), w.opName);
            // Stars stay empty during preparation, so no 0 to 0 score is shown before the battle.
            payload.set(row(n, "ms"), w.inWar ? QString::number(w.myStars) : QString());
            payload.set(row(n, "os"), w.inWar ? QString::number(w.opStars) : QString());
            payload.set(row(n, "flag"), w.inWar ? QStringLiteral("war") : QStringLiteral("prep"));
        } else {
            for (const char *field : kFields)
                payload.set(row(n, field), QString());
        }
    }
    return payload;
}

// Picks up to five matches, preferring those with a followed clan, and lists them by start time.
// Matches that began within the last two hours stay in and are marked as live.
WidgetPayload nextMatch(const QList<AgendaEntry> &entries, const QDateTime &now)
{
    const QString label = L10n::tr("Competitivo", "Competitive", "Competitivo");
    const QDateTime keptFrom = now.addSecs(-kMatchKeptSecs);
    QList<AgendaEntry> kept;
    for (const AgendaEntry &entry : entries) {
        if (entry.match.startsAt >= keptFrom)
            kept.append(entry);
    }
    auto byStart = [](const AgendaEntry &a, const AgendaEntry &b) { return a.match.startsAt < b.match.startsAt; };
    std::stable_sort(kept.begin(), kept.end(), byStart);
    if (kept.isEmpty())
        return nonePayload(QStringLiteral("mt"), label,
                           L10n::tr("Nenhuma partida marcada", "No match scheduled", "Ningún partido programado"), now);

    // Two passes give followed matches the first claim on the five places. With 3 followed and 6
    // others, all 3 followed and the 2 earliest others are chosen. kept is already sorted, so each
    // pass takes the earliest first.
    QList<AgendaEntry> chosen;
    for (const AgendaEntry &entry : kept) {
        if (entry.followed && chosen.size() < kMatchRows)
            chosen.append(entry);
    }
    for (const AgendaEntry &entry : kept) {
        if (!entry.followed && chosen.size() < kMatchRows)
            chosen.append(entry);
    }
    // The passes put followed matches ahead of the others, so the choice has to be sorted by time
    // again.
    std::stable_sort(chosen.begin(), chosen.end(), byStart);
    // A match that starts exactly now counts as started.
    auto started = [&](const AgendaEntry &e) { return e.match.startsAt <= now; };

    WidgetPayload payload;
    payload.set(QStringLiteral("mt_state"),
                std::any_of(chosen.begin(), chosen.end(), started) ? QStringLiteral("live") : QStringLiteral("ok"));
    payload.set(QStringLiteral("mt_label"), label);
    payload.set(QStringLiteral("mt_subtitle"), L10n::tr("próximas guerras", "upcoming wars", "próximas guerras"));
    // Counts the chosen rows, so it is at most 5 even when more matches are scheduled.
    payload.set(QStringLiteral("mt_count"), QString::number(chosen.size()));
    payload.set(QStringLiteral("mt_updated"), updatedLine(now));
    static const char *const kFields[] = {"when", "hour", "title", "sub", "flag", "stream"};
    for (int n = 1; n <= kMatchRows; ++n) {
        auto key = [n](const char *field) { return QStringLiteral("mt_%1_%2").arg(n).arg(QLatin1String(field)); };
        if (n > chosen.size()) {
            for (const char *field : kFields)
                payload.set(key(field), QString());
            continue;
        }
        const AgendaEntry &entry = chosen[n - 1];
        const UpcomingMatch &match = entry.match;
        const bool isStarted = started(entry);
        QString when;
        if (isStarted) {
            when = L10n::tr("Agora", "Now", "Ahora");
        } else {
            // Compares local calendar dates rather than elapsed hours: at 23:30, a match at 00:30
            // is one hour away but reads "Tomorrow". Started matches were handled above, so only
            // later ones get here.
            const qint64 days = now.toLocalTime().date().daysTo(match.startsAt.toLocalTime().date());
            when = days == 0 ? L10n::tr("Hoje", "Today", "Hoy")
                             : (days == 1 ? L10n::tr("Amanhã", "Tomorrow", "Mañana") : Format::dateShort(match.startsAt.toLocalTime()));
        }
        QStringList sub;
        if (!match.competition.isEmpty())
            sub.append(match.competition);
        if (entry.followed)
            sub.append(L10n::tr("clã que você acompanha", "a clan you follow", "clan que sigues"));
        payload.set(key("when"), when);
        payload.set(key("hour"), clockText(match.startsAt.toLocalTime()));
        payload.set(key("title"), match.teamA + QStringLiteral(" x ") + match.teamB);
        payload.set(key("sub"), sub.join(QStringLiteral(" · ")));
        // Live takes precedence over followed; a followed match that has started still shows the
        // follow in its sub text.
        payload.set(key("flag"), isStarted ? QStringLiteral("live") : (entry.followed ? QStringLiteral("followed") : QString()));
        // Says only that a stream exists; the addresses themselves are not put in the payload.
        payload.set(key("stream"), match.streams.isEmpty() ? QString() : QStringLiteral("1"));
    }
    return payload;
}

QString updating()
{
    return L10n::tr("Atualizando…", "Updating…", "Actualizando…");
}

// Puts the notice in front of the last update line, as in "No connection · Updated 14:05". Pass
// the plain update line: text that already holds the notice would get it a second time.
QString offline(const QString &previousUpdated)
{
    QString text = L10n::tr("Sem conexão", "No connection", "Sin conexión");
    if (!previousUpdated.isEmpty())
        text += QStringLiteral(" · ") + previousUpdated;
    return text;
}

namespace {

// The typographic minus sign U+2212, not the ASCII hyphen. perBattle formats the absolute value
// after it, so the sign is not doubled.
const QString kRankedMinus = QStringLiteral("\u2212");

QString rankedGrouped(qint64 value)
{
    return ranked_screen_logic::n(value);
}

// An average of -12.34 over some defenses gives "−12.3 /defense", and zero gets no sign. With no
// battles there is no average, so the text is empty.
QString perBattle(const RankedBattleStats &stats, bool defense)
{
    if (stats.count <= 0)
        return QString();
    const double v = stats.avgTrophies;
    const QString sign = v > 0 ? QStringLiteral("+") : (v < 0 ? kRankedMinus : QString());
    const QString unit = defense ? L10n::tr("/defesa", "/defense", "/defensa") : L10n::tr("/ataque", "/attack", "/ataque");
    return sign + QString::number(std::abs(v), 'f', 1) + QLatin1Char(' ') + unit;
}

// The defense value carries its own sign and is simply added: an attack balance of 40 and a
// defense balance of -25 give a total of 15.
QString balanceLine(double attack, double defense, const QString &label)
{
    using ranked_screen_logic::rankedBalance;
    return label + QStringLiteral(": ") + rankedBalance(attack) + QLatin1Char(' ') +
           L10n::tr("ataques", "attacks", "ataques") + QStringLiteral(" · ") + rankedBalance(defense) + QLatin1Char(' ') +
           L10n::tr("defesas", "defenses", "defensas") + QStringLiteral(" = ") + rankedBalance(attack + defense);
}

} // namespace

// Shows the clan's place in the league when the data has it in the standings, and otherwise a
// countdown to the next league. A blank clan tag gives the "none" payload before the data is
// looked at.
WidgetPayload cwl(const QString &clanTag, const QDateTime &now, const std::optional<CwlData> &data,
                  const std::optional<QString> &leagueName)
{
    const QString label = L10n::tr("Liga de clãs", "Clan War League", "Liga de clanes");
    if (clanTag.trimmed().isEmpty())
        return nonePayload(QStringLiteral("cw"), label, L10n::tr("Sem clã", "No clan", "Sin clan"), now);
    std::optional<CwlStanding> own;
    if (data) {
        // Both tags are compared in upper case, and the given one is trimmed, so case and outer
        // spaces do not prevent a match.
        const QString tag = clanTag.trimmed().toUpper();
        for (const CwlStanding &s : CwlAnalyzer::standings(*data)) {
            if (s.clan.tag.toUpper() == tag) {
                own = s;
                break;
            }
        }
    }
    WidgetPayload p;
    // Covers both missing data and a clan that is not in the standings. Past this block own is
    // set, which implies that data is set too, so data can be dereferenced below.
    if (!own) {
        p.set(QStringLiteral("cw_state"), QStringLiteral("next"));
        p.set(QStringLiteral("cw_label"), label);
        p.set(QStringLiteral("cw_title"), L10n::tr("Próxima liga", "Next league", "Próxima liga"));
        p.set(QStringLiteral("cw_time_ms"), QString::number(CwlNext::startAfter(now).toMSecsSinceEpoch()));
        p.set(QStringLiteral("cw_time_label"), L10n::tr("Começa em", "Starts in", "Empieza en"));
        p.set(QStringLiteral("cw_updated"), updatedLine(now));
        return p;
    }
    const QString star = QStringLiteral("\u2605");
    const QString points = QString::number(own->points);
    // Rounds played are derived from the results: 2 wins, 1 draw and 1 loss out of 7 rounds show
    // as "4/7".
    const QString played = QString::number(own->wins + own->draws + own->losses);
    const QString total = QString::number(data->totalRounds());
    p.set(QStringLiteral("cw_state"), QStringLiteral("ok"));
    p.set(QStringLiteral("cw_label"), label);
    // An unknown league name leaves the title empty without changing the state.
    p.set(QStringLiteral("cw_title"), leagueName.value_or(QString()));
    p.set(QStringLiteral("cw_position"), QStringLiteral("#") + QString::number(own->rank));
    p.set(QStringLiteral("cw_detail"), points + QLatin1Char(' ') + star + QStringLiteral(" · ") + played +
                                           QLatin1Char('/') + total + QLatin1Char(' ') +
                                           L10n::tr("rodadas", "rounds", "rondas"));
    p.set(QStringLiteral("cw_stars_label"), L10n::tr("Estrelas", "Stars", "Estrellas"));
    p.set(QStringLiteral("cw_stars"), points + QLatin1Char(' ') + star);
    p.set(QStringLiteral("cw_rounds_label"), L10n::tr("Rodadas", "Rounds", "Rondas"));
    p.set(QStringLiteral("cw_rounds"), played + QLatin1Char('/') + total);
    p.set(QStringLiteral("cw_updated"), updatedLine(now));
    return p;
}

// Describes the player's current ranked season in one of two modes, the legend tournament or an
// ordinary league. Both modes write the same keys, with empty texts where a value does not apply.
// A missing or unsupported overview gives the "none" payload.
WidgetPayload ranked(const std::optional<RankedOverview> &overview, const QDateTime &now)
{
    const QString prefix = QStringLiteral("rk");
    const QString label = L10n::tr("Liga ranqueada", "Ranked league", "Liga clasificatoria");
    if (!overview || !overview->supported)
        return nonePayload(prefix, label,
                           L10n::tr("Fora da liga ranqueada", "Not in the ranked league", "Fuera de la liga"), now);
    const RankedSeason &s = overview->current;
    const RankedCycle &cycle = s.cycle;
    // The season's own tier wins, and the overview's is the fallback. With neither, the icon and
    // the zone's tier name are passed on as missing.
    const std::optional<RankedTier> tier = s.leagueTier ? s.leagueTier : overview->leagueTier;
    // A group size of 0 is taken as a global ranking, which changes the rank's caption and format
    // below.
    const bool global = s.groupSize == 0;
    const bool tournament = cycle.isLegendTournament();
    const std::optional<qint64> day = cycle.currentDay;
    // Stays empty when the cycle has no current day or when the season has no entry for it yet;
    // the two cases are told apart through day.
    std::optional<RankedDay> today;
    if (day) {
        for (const RankedDay &d : s.days) {
            if (d.day == *day) {
                today = d;
                break;
            }
        }
    }
    // Milliseconds times 1000: the countdown helpers take the moment in microseconds.
    const RankedInstant at = now.toMSecsSinceEpoch() * 1000;
    const QString of = L10n::tr("de", "of", "de");

    WidgetPayload p;
    // The week line and the two balance lines belong to the tournament. The other branch sets them
    // to empty text so that both modes write the same keys.
    if (tournament) {
        p.set(QStringLiteral("rk_mode"), QStringLiteral("legend"));
        p.set(QStringLiteral("rk_week"),
              day ? L10n::tr("Semana", "Week", "Semana") + QLatin1Char(' ') + QString::number(cycle.weekIndex) +
                        QLatin1Char(' ') + of + QLatin1Char(' ') + QString::number(cycle.weeks()) + QStringLiteral(" · ") +
                        ranked_screen_logic::rankedCountdown(
                            cycle.weekEnd, L10n::tr("rebaixamento em", "demotion in", "descenso en"), at)
                  : QString());
        if (day) {
            const auto balance = ranked_screen_logic::rankedLegendDayBalance(today);
            p.set(QStringLiteral("rk_bal_today"), balanceLine(double(balance.attack), double(balance.defense), balance.label));
        } else {
            p.set(QStringLiteral("rk_bal_today"), QString());
        }
        // day is dereferenced only when set; after the cycle ends there is no average, and the
        // line is empty.
        const auto average = day ? ranked_screen_logic::rankedLegendSeasonAverage(s.days, *day) : std::nullopt;
        p.set(QStringLiteral("rk_bal_avg"), average ? balanceLine(average->attack, average->defense, average->label) : QString());
    } else {
        p.set(QStringLiteral("rk_mode"), QStringLiteral("league"));
        p.set(QStringLiteral("rk_week"), QString());
        p.set(QStringLiteral("rk_bal_today"), QString());
        p.set(QStringLiteral("rk_bal_avg"), QString());
    }
    p.set(QStringLiteral("rk_state"), QStringLiteral("ok"));
    p.set(QStringLiteral("rk_label"), ranked_screen_logic::rankedTierName(tier));
    p.set(QStringLiteral("rk_icon_url"), tier ? tier->iconUrl.value_or(QString()) : QString());
    // The absence of a current day is what marks the cycle as ended. On day 3 of 7 the text starts
    // with "Day 3 of 7" and goes on with the time left.
    p.set(QStringLiteral("rk_cycle"),
          !day ? L10n::tr("Ciclo encerrado", "Cycle ended", "Ciclo terminado")
               : L10n::tr("Dia", "Day", "Día") + QLatin1Char(' ') + QString::number(*day) + QLatin1Char(' ') + of +
                     QLatin1Char(' ') + QString::number(cycle.days) + QStringLiteral(" · ") +
                     ranked_screen_logic::rankedCountdown(cycle.end, L10n::tr("termina em", "ends in", "termina en"), at));
    p.set(QStringLiteral("rk_trophies_label"), L10n::tr("Troféus", "Trophies", "Trofeos"));
    p.set(QStringLiteral("rk_trophies"), rankedGrouped(s.trophies));
    // Without a projection, both the caption and the value are empty, so no caption stands without
    // a number.
    p.set(QStringLiteral("rk_projected_label"), s.projection ? L10n::tr("Projeção", "Projection", "Proyección") : QString());
    p.set(QStringLiteral("rk_projected"), s.projection ? rankedGrouped(s.projection->finalTrophies) : QString());
    const auto split = ranked_screen_logic::rankedTrophySplit(s);
    p.set(QStringLiteral("rk_split_atk"), split ? ranked_screen_logic::rankedBalance(double(split->attack)) : QString());
    p.set(QStringLiteral("rk_split_def"), split ? ranked_screen_logic::rankedBalance(double(split->defense)) : QString());
    const auto psplit = ranked_screen_logic::rankedProjectedSplit(s);
    p.set(QStringLiteral("rk_psplit_atk"), psplit ? ranked_screen_logic::rankedBalance(double(psplit->attack)) : QString());
    p.set(QStringLiteral("rk_psplit_def"), psplit ? ranked_screen_logic::rankedBalance(double(psplit->defense)) : QString());
    p.set(QStringLiteral("rk_rank_note"), global ? L10n::tr("Posição global", "Global rank", "Posición global")
                                                : L10n::tr("Posição no grupo", "Group rank", "Posición en el grupo"));
    QString rank;
    // A global rank is written with "#" and grouped digits, a group rank of 5 as "5º". An unknown
    // rank stays empty.
    if (s.rank)
        rank = global ? QStringLiteral("#") + rankedGrouped(*s.rank) : QString::number(*s.rank) + QStringLiteral("\u00BA");
    p.set(QStringLiteral("rk_rank"), rank);
    const std::optional<qint64> projectedRank = s.projectedRank();
    // The projected rank uses the "º" form whether or not the ranking is global.
    p.set(QStringLiteral("rk_rank_proj"), projectedRank ? QString::number(*projectedRank) + QStringLiteral("\u00BA") : QString());
    QString zone;
    // Needs a known rank. When rankedZoneOf finds no zone for it, the text stays empty, which is a
    // third outcome beside "up" and "down".
    if (s.rank) {
        if (const auto z = ranked_zones::rankedZoneOf(tier ? std::optional<QString>(tier->name) : std::nullopt, *s.rank))
            zone = z->first ? QStringLiteral("up") : QStringLiteral("down");
    }
    p.set(QStringLiteral("rk_zone"), zone);
    // Gives the battles done out of the total, and an empty text without a projection or a current
    // day. In the tournament, 3 attacks today read "3 of 8", and a day without an entry counts as
    // 0. In a league, 10 done and 4 remaining read "10 of 14"; an unknown remainder counts as 0,
    // giving "10 of 10".
    auto battleValue = [&](bool defense) -> QString {
        if (!s.projection || !day)
            return QString();
        if (tournament) {
            const qint64 done = today ? (defense ? today->defenses : today->attacks) : 0;
            return QString::number(done) + QLatin1Char(' ') + of + QStringLiteral(" 8");
        }
        const qint64 count = defense ? s.defenses.count : s.attacks.count;
        const qint64 left = (defense ? s.projection->remainingDefenses : s.projection->remainingAttacks).value_or(0);
        return QString::number(count) + QLatin1Char(' ') + of + QLatin1Char(' ') + QString::number(count + left);
    };
    p.set(QStringLiteral("rk_atk_label"), tournament ? L10n::tr("Ataques hoje", "Attacks today", "Ataques hoy")
                                                     : L10n::tr("Ataques", "Attacks", "Ataques"));
    p.set(QStringLiteral("rk_atk_value"), battleValue(false));
    // The average comes from the season's totals in both modes, also in the tournament, where the
    // count beside it covers today alone.
    p.set(QStringLiteral("rk_atk_avg"), perBattle(s.attacks, false));
    p.set(QStringLiteral("rk_def_label"), tournament ? L10n::tr("Defesas hoje", "Defenses today", "Defensas hoy")
                                                     : L10n::tr("Defesas", "Defenses", "Defensas"));
    p.set(QStringLiteral("rk_def_value"), battleValue(true));
    p.set(QStringLiteral("rk_def_avg"), perBattle(s.defenses, true));
    const QStringList cuts = ranked_screen_logic::rankedCutLines(s);
    // Only the first of the cut lines is passed on; without one the key is still written, as empty
    // text.
    p.set(QStringLiteral("rk_cut"), cuts.isEmpty() ? QString() : cuts.first());
    p.set(QStringLiteral("rk_updated"), updatedLine(now));
    return p;
}

} // namespace widget_snapshots
