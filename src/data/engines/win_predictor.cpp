/*
 * Converts a war and its attack history into the plain forms the simulation takes, then hands the
 * prediction over to it. A prediction needs three things built from the same war: both sides'
 * members, their samples, and one pool of everybody's samples. One predict overload reads the
 * samples in place through views, the other uses the copies that prepare made earlier. Rosters,
 * sample lists and pending attacks are tied together by index, so member order has to be kept in
 * every conversion.
 */
#include "data/engines/win_predictor.h"

namespace win_predictor {
namespace {

constexpr qint64 kTeamSize = 5;

using live_reading::clampDestruction;
using live_reading::clampStars;
using live_reading::readAttack;
using live_reading::historyKey;
using live_reading::tagKey;
using sim::Sample;

std::string keyOf(const QString &tag)
{
    return tagKey(tag).toStdString();
}

// The samples of every member of both sides that the history holds, by tag key.
sim::History simHistory(const LiveWarSide &a, const LiveWarSide &b, const AttackHistory &history)
{
    sim::History out;
    for (const LiveWarSide *side : {&a, &b}) {
        for (const LiveMember &m : side->members) {
            const QString key = tagKey(m.tag);
            const auto it = history.constFind(historyKey(m.tag));
            // A member the history does not know gets no entry. Side::of later reads that as an
            // empty list, which makes the prediction impossible if the member still has attacks to
            // make.
            if (it == history.constEnd())
                continue;
            std::vector<sim::Sample> samples;
            samples.reserve(std::size_t(it->size()));
            for (const AttackSample &s : *it)
                samples.push_back(simSample(s));
            // A tag that occurs twice replaces its entry instead of adding its samples a second
            // time.
            out.insert_or_assign(key.toStdString(), std::move(samples));
        }
    }
    return out;
}

// The reader a SampleList calls for sample i. The list arrives as an untyped pointer, so this may
// be paired only with an array of AttackSample, as listOf does. Each read converts and clamps
// again.
Sample readSample(const void *list, std::size_t i)
{
    return simSample(static_cast<const AttackSample *>(list)[i]);
}

// The view points into the list's buffer and owns nothing, so the history must stay alive and
// unchanged while the view is in use.
sim::SampleList listOf(const QList<AttackSample> &samples)
{
    return sim::SampleList(samples.constData(), std::size_t(samples.size()), readSample);
}

// The pool of a war and, for each history list in it, where its drawn forms start. The addresses
// point into the pool's own buffer, which a move keeps and a copy would not.
struct Drawings {
    Drawings() = default;
    Drawings(Drawings &&) = default;
    Drawings(const Drawings &) = delete;

    sim::Pool pool;
    std::vector<std::pair<const QList<AttackSample> *, const sim::Drawn *>> lists;
};

// Views of each member's samples in the history, in member order; empty where it has none. With
// a pool made by poolOf, each view reads the pool's drawn forms of its samples.
std::vector<sim::SampleList> sampleLists(const LiveWarSide &side, const AttackHistory &history,
                                         const Drawings *drawings = nullptr)
{
    std::vector<sim::SampleList> out;
    out.reserve(std::size_t(side.members.size()));
    for (const LiveMember &m : side.members) {
        const auto it = history.constFind(historyKey(m.tag));
        if (it == history.constEnd()) {
            // The empty view holds the member's place; leaving it out would shift the samples of
            // all later members onto the wrong player.
            out.emplace_back();
            continue;
        }
        sim::SampleList list = listOf(*it);
        if (drawings) {
            for (const auto &[samples, drawn] : drawings->lists) {
                // Lists are recognised by address, not by content, so the drawings must have been
                // made from this same history. If a tag is listed twice, the first entry serves,
                // as both hold equal forms.
                if (samples == &*it) {
                    list = list.withDrawn(drawn);
                    break;
                }
            }
        }
        out.push_back(list);
    }
    return out;
}

// Every member of both sides by its tag as it stands, in roster order.
Drawings poolOf(const LiveWar &war, const AttackHistory &history)
{
    Drawings out;
    std::size_t pooled = 0;
    for (const QString &tag : WinPredictor::playerTags(war)) {
        if (const auto it = history.constFind(historyKey(tag)); it != history.constEnd()) {
            out.lists.emplace_back(&*it, nullptr);
            pooled += std::size_t(it->size());
        }
    }
    out.pool.reserve(pooled);
    // Positions are noted first because an append may move the buffer. Lists of 12 and 20 samples
    // start at 0 and 12, and the last loop turns these into addresses.
    std::vector<std::size_t> starts;
    starts.reserve(out.lists.size());
    for (const auto &entry : out.lists)
        starts.push_back(out.pool.append(listOf(*entry.first)));
    // Only now, with every list appended, do the pool's addresses hold.
    for (std::size_t i = 0; i < out.lists.size(); ++i)
        out.lists[i].second = out.pool.data() + starts[i];
    return out;
}

} // namespace

// Members keep their roster order, because the simulation names attackers and targets by index.
// Member tags and defender tags go through the same keyOf, so an attack finds its target by plain
// string equality.
std::vector<sim::Member> simMembers(const LiveWarSide &side)
{
    std::vector<sim::Member> out;
    out.reserve(std::size_t(side.members.size()));
    for (const LiveMember &m : side.members) {
        sim::Member member;
        member.key = keyOf(m.tag);
        member.attacks.reserve(std::size_t(m.attacks.size()));
        for (const LiveAttack &raw : m.attacks) {
            const LiveAttack a = readAttack(raw);
            member.attacks.push_back(
                sim::Attack{keyOf(a.defenderTag), a.stars, a.destructionPercentage, a.duration});
        }
        out.push_back(std::move(member));
    }
    return out;
}

// Stars and destruction are clamped here; the duration passes unchanged and is narrowed to 32 bits
// later, in Drawn::of.
sim::Sample simSample(const AttackSample &s)
{
    return sim::Sample{clampStars(s.stars), clampDestruction(s.destructionPercentage), s.duration,
                       s.clanOrder, s.clanAttackCount};
}

std::optional<Side> Side::of(const LiveWarSide &side, const LiveWarSide &other, qint64 attacksPerMember,
                             const AttackHistory &history)
{
    return build(side, other, attacksPerMember, history, sim::Side::Draws::made);
}

std::optional<Side> Side::stateOf(const LiveWarSide &side, const LiveWarSide &other, qint64 attacksPerMember,
                                  const AttackHistory &history)
{
    return build(side, other, attacksPerMember, history, sim::Side::Draws::skipped);
}

std::optional<Side> Side::build(const LiveWarSide &side, const LiveWarSide &other, qint64 attacksPerMember,
                                const AttackHistory &history, sim::Side::Draws draws)
{
    std::optional<sim::Side> s = sim::Side::of(simMembers(side), simMembers(other), attacksPerMember,
                                               sampleLists(side, history), draws);
    // The simulation's side decides whether a side can be built at all; the lists below are filled
    // only after that.
    if (!s)
        return std::nullopt;
    QList<LiveMember> pending;
    QList<QList<AttackSample>> plain;
    pending.reserve(qsizetype(s->pending().size()));
    plain.reserve(qsizetype(s->pending().size()));
    // There is one entry per attack left, so a member with two left is appended twice and both
    // lists stay parallel to the simulation's pending attacks. The member index is valid for the
    // roster because simMembers kept its order.
    for (const sim::Side::Pending &p : s->pending()) {
        const LiveMember &m = side.members.at(p.member);
        pending.append(m);
        plain.append(history.value(historyKey(m.tag)));
    }
    return Side(std::move(*s), std::move(pending), std::move(plain));
}

// Looks up each weighted position in the plain samples. With four samples of which only the third
// is in the window, the positions 0, 1, 2, 2, 2, 3 give six samples.
QList<AttackSample> Side::weightedSamples(qsizetype pendingIndex) const
{
    const QList<AttackSample> &plain = m_plainSamples.at(pendingIndex);
    QList<AttackSample> out;
    for (std::uint32_t position : m_sim.weightedPositions(std::size_t(pendingIndex)))
        out.append(plain.at(position));
    return out;
}

bool WinPredictor::appliesTo(const LiveWar &war)
{
    const QString state = war.state.toLower();
    const bool live = state == QLatin1String("inwar") || state == QLatin1String("preparation");
    return live && war.isCompetitive() && war.teamSize == kTeamSize;
}

// The order matters beyond display: poolOf fills the pool in it, and a random index into the pool
// picks a different sample if the order changes.
QStringList WinPredictor::playerTags(const LiveWar &war)
{
    QStringList out;
    for (const LiveWarSide *side : {&war.clan, &war.opponent}) {
        for (const LiveMember &m : side->members) {
            if (!m.tag.isEmpty())
                out.append(m.tag);
        }
    }
    return out;
}

WinPredictor::Prepared WinPredictor::prepare(const LiveWar &war, const AttackHistory &history)
{
    Prepared p;
    p.history = simHistory(war.clan, war.opponent, history);
    // Only the pool is kept. The prepared history carries no drawn forms, so each side makes its
    // own when it is built.
    p.pool = std::move(poolOf(war, history).pool);
    return p;
}

std::optional<WinChance> WinPredictor::predict(const LiveWar &war, const Prepared &prepared)
{
    if (!appliesTo(war) || war.attacksPerMember < 1)
        return std::nullopt;
    return sim::predict(simMembers(war.clan), simMembers(war.opponent), war.attacksPerMember,
                        prepared.history, prepared.pool);
}

std::optional<WinChance> WinPredictor::predict(const LiveWar &war, const AttackHistory &history)
{
    // Checked before the pool is built, so that a war that does not apply costs no reading of
    // samples.
    if (!appliesTo(war) || war.attacksPerMember < 1)
        return std::nullopt;
    // Reads the samples where the history keeps them; the pool's drawn forms serve both sides too.
    const Drawings drawings = poolOf(war, history);
    // The views, and the sides built from them, point into the pool of the local drawings, which
    // therefore has to live until this call returns.
    return sim::predict(simMembers(war.clan), simMembers(war.opponent), war.attacksPerMember,
                        sampleLists(war.clan, history, &drawings), sampleLists(war.opponent, history, &drawings),
                        drawings.pool);
}

} // namespace win_predictor
