#pragma once

// One item of the live war commentary and the building blocks that its rules share: what the caller knows
// beyond the war (defence records, earlier meetings, records by attack-order position), a player's
// history summary, the board of one side, the choice of one phrasing among several and the number
// forms of the sentences. Pure values; nothing is cached.

#include "data/engines/attack_order.h"
#include "data/engines/text_fill.h"
#include "data/engines/win_predictor.h"
#include "data/models/attack_sample.h"
#include "data/models/live_war.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace win_predictor {

// Whom an item favours or belongs to. The names "clan" and "opponent" also go into keys.
enum class InsightSide { clan, opponent, neutral };

// "clan", "opponent" or "neutral".
QString sideName(InsightSide side);

// A text built in the three languages at once, Portuguese, English, Spanish.
struct InsightText {
    InsightText() = default;
    // The same text in all three languages.
    InsightText(const QString &all) : pt(all), en(all), es(all) {}
    InsightText(QString pt, QString en, QString es) : pt(std::move(pt)), en(std::move(en)), es(std::move(es))
    {}

    QString pt;
    QString en;
    QString es;

    // L10n::tr of the three.
    QString current() const;

    bool operator==(const InsightText &) const = default;
};

class WarInsight {
public:
    WarInsight(QString key, InsightText text, InsightSide side,
               std::optional<InsightText> badge = std::nullopt,
               std::optional<QString> playerTag = std::nullopt,
               std::optional<InsightText> tripleNote = std::nullopt);

    const QString &key() const { return m_key; }
    // The key up to its first "|", the whole key without one.
    QString kind() const;
    // The kind's rank for the headline, higher first; 0 for a kind not listed.
    int priority() const;
    static int priorityOf(QStringView kind);

    // The sentence in the current language, followed by " · " and the triple note when there is one.
    QString text() const;
    // The badge in the current language; none without one.
    std::optional<QString> badge() const;

    const InsightText &textTriple() const { return m_text; }
    const std::optional<InsightText> &badgeTriple() const { return m_badge; }
    InsightSide side() const { return m_side; }
    // As the war data spells it, not the tag key.
    const std::optional<QString> &playerTag() const { return m_playerTag; }
    const std::optional<InsightText> &tripleNote() const { return m_tripleNote; }

    // A copy with this note and every other field kept.
    WarInsight withTripleNote(InsightText note) const;

    bool operator==(const WarInsight &) const = default;

private:
    QString m_key;
    InsightText m_text;
    InsightSide m_side;
    std::optional<InsightText> m_badge;
    std::optional<QString> m_playerTag;
    std::optional<InsightText> m_tripleNote;
};

// A player's defences and the defences in which the base held (was not tripled).
struct HoldRecord {
    qint64 defenses = 0;
    qint64 holds = 0;

    bool operator==(const HoldRecord &) const = default;
};

// What the rules need beyond the war, built by the caller from the two clans' recent summaries.
struct WarContext {
    // By tag key, for every member of either clan who defended at least once.
    QHash<QString, HoldRecord> defenseRecords;
    // "WIN", "LOSS" or "DRAW" seen from the followed clan, most recent first.
    QStringList meetings;
    // By tag key, then by attack-order position (0: the attacks that closed the clan's order).
    QHash<QString, QHash<qint64, SlotRecord>> slotRecords;
};

// A player's past attacks summed up; stars read within 0..3 and destruction within 0..100.
struct PlayerStats {
    double averageStars = 0;
    double averageDestruction = 0;
    double tripleRate = 0;
    // Over the triples with a duration above 0; none without one.
    std::optional<double> averageTripleTime;

    // None without samples or with fewer than three.
    static std::optional<PlayerStats> of(const QList<AttackSample> *samples);

    bool operator==(const PlayerStats &) const = default;
};

// One side of a live war against the other side's bases.
struct Board {
    // Per enemy member in the enemy's order: the most stars scored on that base so far.
    std::vector<qint64> bestStars;
    // One entry per attack still to make, in member order (twice in a row for two left).
    QList<LiveMember> pendingMembers;

    static Board of(const LiveWarSide &side, const LiveWarSide &enemy, qint64 attacksPerMember);
    qint64 stars() const;
    // The most stars the pending attacks could still add: the largest gains (3 minus best stars),
    // one per pending attack.
    qint64 maxGain() const;
};

// Picks one phrasing of the same news: the same war and key always give the same one.
class PhraseChoice {
public:
    // Seeded from the clan's and the opponent's tag as sent and the war's start time.
    static PhraseChoice of(const LiveWar &war);

    // An index below n (0 when n is 0).
    std::size_t index(const QString &key, std::size_t n) const;
    const TextTriple &pick(const QString &key, std::span<const TextTriple> variants) const
    {
        return variants[index(key, variants.size())];
    }
    const TextTriple &pick(const QString &key, std::span<const KeyedText> variants) const
    {
        return variants[index(key, variants.size())].text;
    }

private:
    explicit PhraseChoice(std::uint64_t seed) : m_seed(seed) {}
    std::uint64_t m_seed;
};

// The number forms of the sentences.
namespace insight_forms {

// A fraction as a whole percent: 0.125 gives "13%".
QString percent(double fraction);
// A value already in percent, rounded: 87.5 gives "88%".
QString percentValue(double value);
// "2:05": whole minutes, then the seconds in two digits.
QString minutesSeconds(qint64 seconds);
// Exactly one decimal, "," in the Portuguese and Spanish texts and "." in the English one.
InsightText oneDecimal(double value);
// "7 de 9" / "7 of 9" / "7 de 9".
InsightText record(qint64 part, qint64 whole);
// "3★".
QString stars(qint64 n);

} // namespace insight_forms

// The template triple filled with per-language values, each language's template with its own value.
using InsightValues = std::initializer_list<std::pair<std::string_view, InsightText>>;
InsightText fillInsight(const TextTriple &t, InsightValues values = {});

} // namespace win_predictor
