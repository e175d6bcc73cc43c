/*
 * Builds the pieces that live war items are made of. A template is filled in three languages and
 * stored with a key and a side in a WarInsight, which picks the language when it is read, not when
 * it is made. Board replays a side's attacks into the best stars per enemy base, PlayerStats
 * condenses past samples, and PhraseChoice hashes the war and a key into the index of a phrasing.
 * The functions share no mutable state; the key ties them together, as its part before the first
 * bar sets the priority.
 */
#include "data/engines/war_insight.h"

#include "core/format.h"
#include "core/l10n.h"
#include "data/engines/live_reading.h"
#include "data/engines/stable_hash.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace win_predictor {

namespace {

using live_reading::clampDestruction;
using live_reading::clampStars;
using live_reading::readAttack;
using live_reading::tagKey;

struct KindPriority {
    std::string_view kind;
    int priority;
};

// Searched from the top for an exact match of the kind, so the key "triple|KEY|2" is looked up as
// "triple" and ranks 2. A new kind needs a row here, or priorityOf gives it 0 and it ranks below
// the listed ones.
constexpr KindPriority kPriorities[] = {
    {"locked", 6}, {"out", 5},       {"prefav", 4},  {"clutch", 4},  {"duel", 4},  {"need", 4},
    {"h2h", 3},    {"prelineup", 3}, {"predef", 3},  {"flip", 3},    {"fell", 3},  {"tie", 3},
    {"lead", 3},   {"prestar", 2},   {"preweak", 2}, {"prewall", 2}, {"swing", 2}, {"perf", 2},
    {"triple", 2}, {"first3", 2},    {"fast3", 2},   {"perfect", 2}, {"held", 2},  {"open", 2},
    {"closer", 2}, {"prenodata", 1}, {"trend", 1},   {"high", 1},
};

QString fillOne(const char *text, InsightValues values, QString InsightText::*lang)
{
    std::vector<std::pair<std::string_view, QString>> own;
    own.reserve(values.size());
    for (const auto &[name, value] : values)
        own.emplace_back(name, value.*lang);
    // All at once: an inserted value (a player's name) is never searched for placeholders.
    return text_fill::fillText(QString::fromUtf8(text), own);
}

} // namespace

QString sideName(InsightSide side)
{
    switch (side) {
    case InsightSide::clan:
        return QStringLiteral("clan");
    case InsightSide::opponent:
        return QStringLiteral("opponent");
    case InsightSide::neutral:
        break;
    }
    return QStringLiteral("neutral");
}

QString InsightText::current() const
{
    return L10n::tr(pt, en, es);
}

WarInsight::WarInsight(QString key, InsightText text, InsightSide side, std::optional<InsightText> badge,
                       std::optional<QString> playerTag, std::optional<InsightText> tripleNote)
    : m_key(std::move(key)), m_text(std::move(text)), m_side(side), m_badge(std::move(badge)),
      m_playerTag(std::move(playerTag)), m_tripleNote(std::move(tripleNote))
{}

QString WarInsight::kind() const
{
    const qsizetype bar = m_key.indexOf(QLatin1Char('|'));
    return bar < 0 ? m_key : m_key.left(bar);
}

int WarInsight::priorityOf(QStringView kind)
{
    for (const KindPriority &p : kPriorities) {
        if (kind == QLatin1String(p.kind.data(), qsizetype(p.kind.size())))
            return p.priority;
    }
    return 0;
}

int WarInsight::priority() const
{
    return priorityOf(kind());
}

QString WarInsight::text() const
{
    QString out = m_text.current();
    if (m_tripleNote)
        out += QStringLiteral(" · ") + m_tripleNote->current();
    return out;
}

std::optional<QString> WarInsight::badge() const
{
    if (!m_badge)
        return std::nullopt;
    return m_badge->current();
}

WarInsight WarInsight::withTripleNote(InsightText note) const
{
    WarInsight out = *this;
    out.m_tripleNote = std::move(note);
    return out;
}

std::optional<PlayerStats> PlayerStats::of(const QList<AttackSample> *samples)
{
    // A null list, which samplesOf returns for a player without history, ends here together with
    // the short ones. Stars 3, 2 and 3 give an averageStars of 8/3 and a tripleRate of 2/3.
    if (!samples || samples->size() < 3)
        return std::nullopt;
    double stars = 0;
    double destruction = 0;
    qint64 triples = 0;
    double tripleTime = 0;
    qint64 timedTriples = 0;
    for (const AttackSample &s : *samples) {
        const qint64 st = clampStars(s.stars);
        stars += double(st);
        destruction += clampDestruction(s.destructionPercentage);
        if (st == 3) {
            ++triples;
            // A triple without a duration still counts for the rate, but as 0 seconds it would
            // pull the average time down, hence the separate counter.
            if (s.duration > 0) {
                tripleTime += double(s.duration);
                ++timedTriples;
            }
        }
    }
    const double n = double(samples->size());
    PlayerStats out;
    out.averageStars = stars / n;
    out.averageDestruction = destruction / n;
    out.tripleRate = double(triples) / n;
    if (timedTriples > 0)
        out.averageTripleTime = tripleTime / double(timedTriples);
    return out;
}

Board Board::of(const LiveWarSide &side, const LiveWarSide &enemy, qint64 attacksPerMember)
{
    Board out;
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < enemy.members.size(); ++i)
        index.insert(tagKey(enemy.members[i].tag), i); // a repeated key keeps its last index
    out.bestStars.assign(std::size_t(enemy.members.size()), 0);
    for (const LiveMember &m : side.members) {
        for (const LiveAttack &raw : m.attacks) {
            const LiveAttack a = readAttack(raw);
            const auto it = index.constFind(tagKey(a.defenderTag));
            // An attack on a tag outside the enemy's list scores on no base, yet it still uses up
            // one of the attacker's attacks in the count below.
            if (it == index.constEnd())
                continue;
            qint64 &best = out.bestStars[std::size_t(*it)];
            // A repeated hit adds only what it improves: 2 stars and then 3 leave 3, and 3 and
            // then 1 also leave 3.
            best = std::max(best, a.stars);
        }
    }
    for (const LiveMember &m : side.members) {
        // A member at or above the limit gives no entry, since left then starts at 0 or below.
        for (qint64 left = attacksPerMember - m.attacks.size(); left > 0; --left)
            out.pendingMembers.append(m);
    }
    return out;
}

qint64 Board::stars() const
{
    return std::accumulate(bestStars.begin(), bestStars.end(), qint64(0));
}

qint64 Board::maxGain() const
{
    std::vector<qint64> gains;
    gains.reserve(bestStars.size());
    for (qint64 s : bestStars)
        gains.push_back(3 - s);
    std::sort(gains.begin(), gains.end(), std::greater<>());
    // With more pending attacks than bases the sum must stop at the last gain. Best stars of 3, 1
    // and 0 sort into gains of 3, 2 and 0: two pending attacks make 5, and four still make 5.
    const std::size_t k = std::min(gains.size(), std::size_t(pendingMembers.size()));
    return std::accumulate(gains.begin(), gains.begin() + std::ptrdiff_t(k), qint64(0));
}

PhraseChoice PhraseChoice::of(const LiveWar &war)
{
    stable_hash::Fnv1a64 h;
    // The zero byte ends each tag, so that "AB" with "C" and "A" with "BC" feed different bytes.
    // The 1 or 0 that follows tells a war with a start time from one without.
    h.addUtf8(war.clan.tag.toStdString()).addByte(0).addUtf8(war.opponent.tag.toStdString()).addByte(0);
    if (war.startTime)
        h.addByte(1).addInt(war.startTime->toMSecsSinceEpoch());
    else
        h.addByte(0);
    return PhraseChoice(h.value());
}

std::size_t PhraseChoice::index(const QString &key, std::size_t n) const
{
    // Avoids a remainder by zero. The pick overloads read element 0 in that case, so their
    // variants must not be empty.
    if (n == 0)
        return 0;
    const std::uint64_t h = stable_hash::Fnv1a64().addWord(m_seed).addUtf8(key.toStdString()).value();
    // Unsigned, so there is no absolute value to take.
    return std::size_t(h % n);
}

namespace insight_forms {

QString percent(double fraction)
{
    return Format::fractionPct(fraction);
}

QString percentValue(double value)
{
    return Format::intf(value) + QLatin1Char('%');
}

QString minutesSeconds(qint64 seconds)
{
    // A negative duration is written as 0:00. Minutes are not split into hours, so 3600 gives
    // 60:00.
    const qint64 s = std::max<qint64>(seconds, 0);
    return QString::number(s / 60) + QLatin1Char(':') +
           QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
}

InsightText oneDecimal(double value)
{
    // dec1 writes the separator of the current language; each text takes its own.
    QString en = Format::dec1(value);
    // Going to the point first makes the result independent of the current language: "2,5" and
    // "2.5" both end as 2,5 then 2.5 then 2,5.
    en.replace(QLatin1Char(','), QLatin1Char('.'));
    QString other = en;
    other.replace(QLatin1Char('.'), QLatin1Char(','));
    return {other, en, other};
}

InsightText record(qint64 part, qint64 whole)
{
    const QString a = QString::number(part);
    const QString b = QString::number(whole);
    return {a + QStringLiteral(" de ") + b, a + QStringLiteral(" of ") + b, a + QStringLiteral(" de ") + b};
}

QString stars(qint64 n)
{
    return QString::number(n) + QStringLiteral("★");
}

} // namespace insight_forms

InsightText fillInsight(const TextTriple &t, InsightValues values)
{
    return {fillOne(t.pt, values, &InsightText::pt), fillOne(t.en, values, &InsightText::en),
            fillOne(t.es, values, &InsightText::es)};
}

} // namespace win_predictor
