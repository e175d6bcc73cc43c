/*
 * Reads raw war records, whose fields may be absent, into dates, sort keys, attack rows and attack
 * allowances. The date readings share one precedence, end, then timestamp, then start: the first
 * field present decides even when its text is unreadable, and the clock's current time is the last
 * resort. Attack rows come from the record's own details when there are some and are otherwise
 * estimated from its totals.
 */
#include "data/engines/record_readings.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "core/time/iso8601.h"
#include "data/models/war_attack_detail.h"
#include "data/models/war_readings.h"

#include <algorithm>
#include <cmath>
#include <limits>

using war_readings::roundedWhole;

namespace {

QString number(qint64 n)
{
    return QString::number(n);
}

// "Base #7 · TH14 · clan 3/10", the parts after the first only when known.
QString attackTargetName(const WarAttackDetail &attack)
{
    QStringList parts;
    parts << QStringLiteral("Base #") +
                 (attack.defenderMapPosition < 1 ? QStringLiteral("?") : number(attack.defenderMapPosition));
    if (attack.defenderTownhallLevel > 0)
        parts << L10n::tr("CV", "TH", "AY") + number(attack.defenderTownhallLevel);
    if (attack.clanAttackCount > 0) {
        const QString o = number(attack.clanOrder);
        const QString c = number(attack.clanAttackCount);
        parts << L10n::tr(o + QStringLiteral("º/") + c + QStringLiteral(" do clã"),
                          QStringLiteral("clan ") + o + QLatin1Char('/') + c,
                          o + QStringLiteral(".º/") + c + QStringLiteral(" del clan"));
    }
    return parts.join(QStringLiteral(" · "));
}

// Rows estimated from the record's totals when the service sent no attack details: one row for one
// attack, two for two or more, splitting the stars with the larger half first.
QList<PlayerAttackDetail> estimatedRows(json::Element record)
{
    QList<PlayerAttackDetail> rows;
    const qint64 a = json::readInt(record, "attacks");
    if (a < 1)
        return rows;
    const qint64 s = json::readInt(record, "stars");
    const double d = json::toReal(json::member(record, {"avgDestructionPercentage", "avgDestruction"}));
    const qint64 t = roundedWhole(json::toReal(json::member(record, {"avgDuration", "durationSeconds"})));
    const qint64 p = std::max<qint64>(json::readInt(record, "mapPosition"), 1);
    const QString n = json::readText(record, "clanName").trimmed();
    const QString pos = QStringLiteral(" #") + number(p);

    if (a == 1) {
        const QString target = n.isEmpty()
                                   ? L10n::tr("Vila Adversária", "Enemy Base", "Aldea Enemiga") + pos
                                   : L10n::tr("Guerra por", "War for", "Guerra por") + QLatin1Char(' ') + n +
                                         QStringLiteral(" (Pos.") + pos + QLatin1Char(')');
        // One attack cannot earn more than three stars, so a larger total is cut to 3.
        rows.push_back({1, target, std::clamp<qint64>(s, 0, 3), d, t});
        return rows;
    }

    // Rounding up gives the first row the odd star: 5 stars split into 3 and 2, 3 into 2 and 1. A
    // total above 6 is capped at 3 and 3.
    const qint64 e = std::clamp<qint64>(qint64(std::ceil(double(s) / 2.0)), 0, 3);
    const qint64 second = std::clamp<qint64>(s - e, 0, 3);
    // Two attacks that average D: when the first took everything, the second took the rest.
    const double firstDestruction = e == 3 ? 100.0 : d;
    // Twice the average less the first row's 100 leaves the second: an average of 80 gives 60. An
    // average under 50 would go negative and is clamped to 0.
    const double secondDestruction = e == 3 ? std::clamp(2.0 * d - 100.0, 0.0, 100.0) : d;
    rows.push_back({1, L10n::tr("1º Ataque · Pos.", "1st Attack · Pos.", "1.er Ataque · Pos.") + pos, e,
                    firstDestruction, t});
    rows.push_back({2,
                    L10n::tr("2º Ataque · Guerra por", "2nd Attack · War for", "2.º Ataque · Guerra por") +
                        QLatin1Char(' ') + (n.isEmpty() ? L10n::tr("Clã", "Clan", "Clan") : n),
                    second, secondDestruction, t});
    return rows;
}

} // namespace

namespace record_readings {

double round1(double value)
{
    // 2.25 becomes 22.5, then 23, then 2.3; -2.25 mirrors it to -2.3.
    return std::round(value * 10.0) / 10.0;
}

double round2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

QDateTime parseDate(const json::Value &value)
{
    if (value) {
        if (const auto t = iso8601::parse(json::textForm(*value)))
            return t->toLocalTime();
    }
    return Clock::current().now();
}

QDateTime clanWarDate(const RawRecord &record)
{
    const RawRecord::Facts &f = record.facts();
    // The facts hold the instant of a text that parses; anything else goes the general way, which
    // ends in "now" for what does not parse.
    const auto dateOf = [&record](const std::optional<qint64> &ms, std::string_view key) {
        return ms ? raw_record::localTime(*ms) : parseDate(record.member(key));
    };
    if (f.hasEnd)
        return dateOf(f.endMs, "endTime");
    if (f.hasTimestamp)
        return dateOf(f.timestampMs, "timestamp");
    if (f.hasStart)
        return dateOf(f.startMs, "startTime");
    return Clock::current().now();
}

qint64 clanWarMs(const RawRecord &record)
{
    const RawRecord::Facts &f = record.facts();
    // With no date field present this chain still ends at startMs, so the test below checks
    // presence before using the value.
    const std::optional<qint64> &ms = f.hasEnd ? f.endMs : f.hasTimestamp ? f.timestampMs : f.startMs;
    if ((f.hasEnd || f.hasTimestamp || f.hasStart) && ms)
        return *ms;
    // Reached when the chosen field has no stored instant or no field exists; without a field the
    // result is the current time, so two calls can differ.
    return clanWarDate(record).toMSecsSinceEpoch();
}

QString resolveModality(const RawRecord &record)
{
    return QString::fromStdString(record.facts().modality);
}

QList<PlayerAttackDetail> buildPlayerAttackDetails(json::Element record)
{
    QList<WarAttackDetail> attacks = WarAttackDetail::listFrom(json::member(record, "attackDetails"));
    if (attacks.isEmpty())
        return estimatedRows(record);

    // Stable, so attacks with equal order keep the sequence they had in the record.
    std::stable_sort(attacks.begin(), attacks.end(),
                     [](const WarAttackDetail &a, const WarAttackDetail &b) { return a.order < b.order; });
    QList<PlayerAttackDetail> rows;
    rows.reserve(attacks.size());
    // Rows are numbered by place after sorting, not by the stored order: orders 4 and 9 become
    // rows 1 and 2.
    qint64 position = 0;
    for (const WarAttackDetail &attack : attacks)
        rows.push_back({++position, attackTargetName(attack), attack.stars, attack.destructionPercentage,
                        attack.duration});
    return rows;
}

qint64 possibleAttacksForPlayerRecord(json::Element record)
{
    // A positive stored limit wins outright, even over a higher count of attacks made.
    const qint64 perMember = json::readInt(record, "attacksPerMember");
    if (perMember > 0)
        return perMember;
    const qint64 attacks = json::readInt(record, "attacks");
    const QString warType = json::readText(record, "warType").toUpper();
    const std::string modality = raw_record::resolveModality(record);
    // Without a stored limit the result is never below the attacks made: one attack gives 2 in a
    // NORMAL war that is not COMPETITIVE and 1 elsewhere, while three give 3 in both.
    if (warType != QLatin1String("COMPETITIVE") && modality == "NORMAL")
        return std::max<qint64>(attacks, 2);
    return std::max<qint64>(attacks, 1);
}

RawRecords sortWarsDesc(RawRecords records)
{
    if (records.size() < 2)
        return records;
    // One reading of the clock serves all records, so those without a readable date tie and keep
    // their relative order below.
    const qint64 now = Clock::current().msecsSinceEpoch();
    const auto timeOf = [now](const RawRecord &r) {
        const auto &f = r.facts();
        if (f.hasEnd)
            return f.endMs.value_or(now);
        if (f.hasTimestamp)
            return f.timestampMs.value_or(now);
        if (f.hasStart)
            return f.startMs.value_or(now);
        return now;
    };
    // Sorting pairs of time and index computes each key once and leaves the records in place until
    // the order is final.
    std::vector<std::pair<qint64, size_t>> order;
    order.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        order.emplace_back(timeOf(records[i]), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    RawRecords sorted;
    sorted.reserve(records.size());
    // Each index occurs once in the order, so no record is moved from twice.
    for (const auto &o : order)
        sorted.push_back(std::move(records[o.second]));
    return sorted;
}

} // namespace record_readings
