#include "live_data.h"

#include "sample_random.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace sample_service {

namespace {

// The cycles of all clans count from here.
const QDateTime kAnchor(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);



const char *const kOpponentClans[] = {
    "Clash Kings", "Los Vikingos", "Royal Family",     "Ohana",        "Arsenal BR",  "Phoenix Rising",
    "Dark Empire", "Fuego Eterno", "Lobos Solitários", "Thunder Clan", "Los Pibes",   "Nova Ordem",
    "Golden Army", "Valhalla",     "Família Unida",    "Black Lotus",  "Os Imortais", "Hidden Leaf",
};
const char *const kOpponentFirstNames[] = {
    "Mago",  "Rayo",  "Bruxo", "Kraken", "Samurai", "Lince", "Toro",   "Neymar", "Chucho", "Gordo",
    "Alpha", "Omega", "Tigre", "Flash",  "Gigante", "Zorro", "Pirata", "Blaze",  "Coyote", "Fofão",
};
const char *const kOpponentEndings[] = {"", "", "", " BR", "_77", " MX", "XD", " Pro", "21", " ARG"};

QString freshTag(Random &rng, int length)
{
    QString tag = QStringLiteral("#");
    for (int i = 0; i < length; ++i)
        tag += QLatin1Char(kTagAlphabet[rng.between(0, kTagAlphabetSize - 1)]);
    return tag;
}

QString compactTime(const QDateTime &utc)
{
    return utc.toUTC().toString(QStringLiteral("yyyyMMddTHHmmss.zzz")) + QLatin1Char('Z');
}

QString isoTime(const QDateTime &utc)
{
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

struct Fighter {
    QString tag;
    QString name;
    int townhall = 0;
    double skill = 0;
};

// One attack of either side, planned for a moment of the battle day.
struct Hit {
    bool ours = false;
    int attacker = 0; // map position, from 1
    int defender = 0;
    int stars = 0;
    int destruction = 0;
    int duration = 0;
    qint64 atSecs = 0; // since the battle day started
};

// Every attack a side will make in the war, in no particular order.
void planAttacks(std::vector<Hit> &hits, bool ours, const std::vector<Fighter> &attackers,
                 const std::vector<Fighter> &defenders, int perMember, Random &rng)
{
    const int n = int(attackers.size());
    for (int p = 1; p <= n; ++p) {
        const Fighter &a = attackers[std::size_t(p - 1)];
        // Most attack early in the day; the second attack follows the first.
        qint64 at = qint64(rng.unit() * 0.8 * LiveData::kBattleSecs);
        for (int k = 0; k < perMember; ++k) {
            if (k > 0)
                at += qint64(rng.unit() * double(LiveData::kBattleSecs - at));
            if (rng.chance(0.04 + 0.1 * (1.0 - a.skill)))
                continue;
            Hit hit;
            hit.ours = ours;
            hit.attacker = p;
            hit.defender =
                std::clamp(p + (k == 0 ? rng.weighted({1, 2, 6, 2, 1}) - 2 : rng.between(-3, 3)), 1, n);
            hit.atSecs = at;
            const Fighter &d = defenders[std::size_t(hit.defender - 1)];
            playAttack(hit, a.skill, a.townhall, d.townhall, 0.3 + 0.4 * d.skill, 0.0, rng);
            hits.push_back(hit);
        }
    }
}

// A side's object; `hits` are the attacks made so far, in order, their orders from 1.
Json sideJson(const QString &tag, const QString &name, const std::vector<Fighter> &lineup,
              const std::vector<Fighter> &opponents, const std::vector<Hit> &hits, bool ours)
{
    const int n = int(lineup.size());
    std::vector<int> bestStars(std::size_t(n + 1), 0), bestDestruction(std::size_t(n + 1), 0);
    std::vector<Json> attacks(std::size_t(n + 1), Json::array());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const Hit &h = hits[i];
        if (h.ours != ours)
            continue;
        bestStars[std::size_t(h.defender)] = std::max(bestStars[std::size_t(h.defender)], h.stars);
        bestDestruction[std::size_t(h.defender)] =
            std::max(bestDestruction[std::size_t(h.defender)], h.destruction);
        attacks[std::size_t(h.attacker)].push_back(
            {{"stars", h.stars},
             {"destructionPercentage", h.destruction},
             {"duration", h.duration},
             {"defenderTag", opponents[std::size_t(h.defender - 1)].tag.toStdString()},
             {"order", int(i) + 1}});
    }
    int stars = 0;
    double destruction = 0;
    for (int p = 1; p <= n; ++p) {
        stars += bestStars[std::size_t(p)];
        destruction += bestDestruction[std::size_t(p)];
    }
    Json members = Json::array();
    for (int p = 1; p <= n; ++p) {
        const Fighter &f = lineup[std::size_t(p - 1)];
        Json member = {{"tag", f.tag.toStdString()},
                       {"townhallLevel", f.townhall},
                       {"name", f.name.toStdString()},
                       {"mapPosition", p}};
        // The game leaves "attacks" out for a member who has not attacked.
        if (!attacks[std::size_t(p)].empty())
            member["attacks"] = attacks[std::size_t(p)];
        members.push_back(std::move(member));
    }
    return {{"tag", tag.toStdString()},
            {"name", name.toStdString()},
            {"stars", stars},
            {"destructionPercentage", n > 0 ? round2(destruction / n) : 0.0},
            {"members", std::move(members)}};
}

int pickTeamSize(int members, bool league, Random &rng)
{
    if (league)
        return members >= 30 && rng.chance(0.4) ? 30 : 15;
    for (;;) {
        const int sizes[] = {10, 15, 20, 25, 30, 40, 50};
        const int size = sizes[rng.weighted({2, 5, 3, 2, 3, 1, 1})];
        if (size <= members)
            return size;
    }
}

} // namespace

LiveData &LiveData::shared()
{
    static LiveData data;
    return data;
}

QDateTime LiveData::now() const
{
    return m_at ? *m_at : QDateTime::currentDateTimeUtc();
}

void LiveData::setNow(std::optional<QDateTime> at)
{
    m_at = at ? std::optional<QDateTime>(at->toUTC()) : std::nullopt;
}

void LiveData::reset()
{
    m_at.reset();
    m_batchFailure.reset();
}

const WarData::Clan *LiveData::leagueClan()
{
    const auto &clans = WarData::shared().clans();
    return clans.size() > 1 ? clans[1].get() : nullptr;
}

std::optional<Json> LiveData::warOf(const WarData::Clan &clan, const QDateTime &at)
{
    const quint64 clanHash = fnv1a(clan.tag.toUtf8());
    // Whole minutes, so that war times look like the game's.
    const qint64 offset = qint64(clanHash % quint64(kCycleSecs / 60)) * 60;
    const qint64 sinceAnchor = kAnchor.secsTo(at.toUTC()) - offset;
    const qint64 cycle =
        sinceAnchor >= 0 ? sinceAnchor / kCycleSecs : (sinceAnchor - kCycleSecs + 1) / kCycleSecs;
    const qint64 intoCycle = sinceAnchor - cycle * kCycleSecs;
    if (intoCycle >= kPreparationSecs + kBattleSecs + kEndedShownSecs)
        return std::nullopt;

    const QDateTime preparationStart = kAnchor.addSecs(offset + cycle * kCycleSecs);
    const QDateTime start = preparationStart.addSecs(kPreparationSecs);
    const QDateTime end = start.addSecs(kBattleSecs);
    const QDateTime nowUtc = at.toUTC();
    QDateTime dataAt = nowUtc;
    dataAt.setTime(QTime(nowUtc.time().hour(), nowUtc.time().minute()));
    const bool league = &clan == leagueClan();
    const char *state = nowUtc < start ? "preparation" : nowUtc < end ? "inWar" : "warEnded";

    Random rng(clanHash ^ (quint64(cycle) * 0xD1B54A32D192ED03ull));
    const int n = pickTeamSize(int(clan.members.size()), league, rng);
    const int perMember = league ? 1 : 2;

    // Our lineup: mostly the strongest members, strongest first on the map.
    std::vector<std::pair<double, const WarData::Member *>> ranked;
    for (const WarData::Member &m : clan.members)
        ranked.push_back({m.townhall + m.skill + rng.unit() * 1.5, &m});
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<Fighter> ours;
    for (int i = 0; i < n; ++i) {
        const WarData::Member &m = *ranked[std::size_t(i)].second;
        ours.push_back(Fighter{m.tag, m.name, m.townhall, m.skill});
    }
    std::stable_sort(ours.begin(), ours.end(), [](const Fighter &a, const Fighter &b) {
        return a.townhall != b.townhall ? a.townhall > b.townhall : a.skill > b.skill;
    });

    // The opponent, matched on town halls.
    const QString opponentName = QString::fromUtf8(rng.pick(kOpponentClans));
    const QString opponentTag = freshTag(rng, 8);
    const double strength = (rng.unit() - 0.5) * 0.3;
    std::vector<Fighter> theirs;
    for (int p = 0; p < n; ++p) {
        Fighter f;
        f.tag = freshTag(rng, 9);
        // The ending is drawn first: every compiler then makes the same names.
        const char *ending = rng.pick(kOpponentEndings);
        f.name = QString::fromUtf8(rng.pick(kOpponentFirstNames)) + QString::fromUtf8(ending);
        f.townhall = std::clamp(ours[std::size_t(p)].townhall + rng.weighted({1, 5, 1}) - 1, 9, 17);
        f.skill = std::clamp(0.5 + strength + (rng.unit() - 0.5) * 0.4, 0.15, 0.95);
        theirs.push_back(f);
    }
    std::stable_sort(theirs.begin(), theirs.end(),
                     [](const Fighter &a, const Fighter &b) { return a.townhall > b.townhall; });

    std::vector<Hit> hits;
    planAttacks(hits, true, ours, theirs, perMember, rng);
    planAttacks(hits, false, theirs, ours, perMember, rng);
    const qint64 played = std::clamp<qint64>(start.secsTo(dataAt), 0, kBattleSecs);
    std::erase_if(hits, [played](const Hit &h) { return h.atSecs >= played; });
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit &a, const Hit &b) { return a.atSecs < b.atSecs; });

    Json war;
    war["clan"] = sideJson(clan.tag, clan.name, ours, theirs, hits, true);
    war["opponent"] = sideJson(opponentTag, opponentName, theirs, ours, hits, false);
    war["state"] = state;
    war["endTime"] = compactTime(end).toStdString();
    war["startTime"] = compactTime(start).toStdString();
    war["preparationStartTime"] = compactTime(preparationStart).toStdString();
    if (!league)
        war["attacksPerMember"] = perMember;
    war["teamSize"] = n;
    war["fetchedAt"] = isoTime(nowUtc).toStdString();
    war["dataAt"] = isoTime(dataAt).toStdString();
    war["nextDataAt"] = isoTime(dataAt.addSecs(60)).toStdString();
    if (league) {
        war["warType"] = "league";
        war["warTag"] = freshTag(rng, 9).toStdString();
        war["round"] = int(cycle % 7) + 1;
        war["season"] = start.toString(QStringLiteral("yyyy-MM")).toStdString();
    } else {
        war["warType"] = "random";
    }
    return war;
}

} // namespace sample_service
