/*
 * Turns the attack order analyses of a clan or a player into strings, tones and table rows, and
 * holds those analyses together with the chosen format. The free functions keep no state and build
 * on one another: slotCells goes through rate and rateText, requirementText through missingNames.
 * AttackOrderSectionState runs its analyser when clan() or player() is first called, so count()
 * and selectedIndex() can set off that work too. accessCheck stands apart: it copies the tags or
 * war keys it needs into a function that can be called later.
 */
#include "services/hub/attack_order_state.h"

#include "core/format.h"
#include "core/l10n.h"
#include "data/engines/tolerance.h"
#include "data/repositories/stats_repository.h"
#include "data/repositories/tactical_access.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

const QString kOrderDash = QStringLiteral("—");

} // namespace

namespace attack_order {

double rate(const SlotStats &stats)
{
    return stats.threeRate();
}

QString rateText(double rate)
{
    // Two threes in three attacks give 0.6667, then 66.67, then "67%". The cast to an integer type
    // keeps decimals out of the text.
    return QString::number(qint64(std::round(rate * 100.0))) + QStringLiteral("%");
}

QString hits(const SlotStats &stats)
{
    return QString::number(stats.threes) + QStringLiteral("/") + QString::number(stats.attacks);
}

HubTone rateTone(double rate)
{
    // The higher threshold has to be tested first, since a rate of 0.75 passes both. 3/5 = 0.6
    // fails the first test, passes the second and gives accent.
    if (tolerance::geq(rate, 0.7))
        return HubTone::good;
    if (tolerance::geq(rate, 0.4))
        return HubTone::accent;
    return HubTone::bad;
}

QString formatLabel(qint64 teamSize)
{
    return QString::number(teamSize) + QStringLiteral("v") + QString::number(teamSize);
}

bool alreadyBest(const ClanOrderAnalysis &analysis)
{
    // An order that is kept counts whatever its gain says, as the gain is then not looked at.
    return analysis.keepsLastOrder() || tolerance::lt(analysis.gain, 0.05);
}

QStringList missingNames(const ClanOrderAnalysis &analysis)
{
    QStringList names;
    for (const OrderPick &pick : analysis.lastOrder) {
        // The total runs over every slot the player attacked from, because the minimum applies to
        // the player and not to a slot. A player the analysis does not know stays at 0.
        qint64 attacks = 0;
        if (const auto *slotList = analysis.players.find(pick.tag)) {
            for (const auto &entry : *slotList)
                attacks += entry.second.attacks;
        }
        if (attacks < AttackOrder::kMinRosterAttacks)
            names << pick.name;
    }
    return names;
}

QString lastWarLine(const ClanOrderAnalysis &analysis)
{
    QStringList names;
    for (const OrderPick &pick : analysis.lastOrder)
        names << pick.name;
    return L10n::tr("Última guerra", "Last war", "Última guerra") + QStringLiteral(": ") +
           names.join(QStringLiteral(" → "));
}

QString requirementText(const ClanOrderAnalysis &analysis)
{
    const QString n = QString::number(AttackOrder::kMinRosterAttacks);
    QString text = L10n::tr("Aparece quando cada jogador do elenco tiver %1 ataques com a ordem gravada neste formato.",
                            "Shows up once each roster player has %1 attacks with the order recorded in this format.",
                            "Aparece cuando cada jugador de la alineación tenga %1 ataques con el orden guardado en "
                            "este formato.")
                       .arg(n);
    const QStringList missing = missingNames(analysis);
    // The added sentence begins with a space in every language, which separates it from the one
    // before.
    if (!missing.isEmpty())
        text += L10n::tr(" Faltam: %1.", " Missing: %1.", " Faltan: %1.").arg(missing.join(QStringLiteral(", ")));
    return text;
}

QString gainLine(double gain)
{
    // The plus sign is part of the text and does not come from the value, so this line is meant
    // for a positive gain.
    return L10n::tr("+%1★ por guerra em relação à ordem da última guerra.",
                    "+%1★ per war compared to the last war's order.",
                    "+%1★ por guerra respecto al orden de la última guerra.")
        .arg(Format::dec1(gain));
}

QString alreadyBestText()
{
    return L10n::tr("A ordem da última guerra já é a que mais rende pelos dados.",
                    "The last war's order is already the best one according to the data.",
                    "El orden de la última guerra ya es el que más rinde según los datos.");
}

QString attackCount(qint64 n)
{
    // Portuguese and Spanish share the word "ataques", so only English needs a branch.
    if (L10n::lang() == QLatin1String("en"))
        return QString::number(n) + QStringLiteral(" attacks");
    return QString::number(n) + QStringLiteral(" ataques");
}

QString oneDecimal(double value)
{
    return Format::dec1(value);
}

QStringList slotCells(const SlotStats &s)
{
    // Five dashes keep the row as wide as a filled one, and the averages of an empty slot are
    // never read.
    if (s.attacks < 1)
        return {kOrderDash, kOrderDash, kOrderDash, kOrderDash, kOrderDash};
    // With at least one attack, zero stars or zero destruction are real results and are shown. A
    // duration or target position of 0 means unknown and becomes a dash.
    return {rateText(rate(s)), oneDecimal(s.avgStars), Format::percent(s.avgDestruction),
            s.avgDuration > 0 ? Format::duration(s.avgDuration) : kOrderDash,
            s.avgTargetPosition > 0 ? QStringLiteral("#") + oneDecimal(s.avgTargetPosition) : kOrderDash};
}

QStringList gridPlayers(const ClanOrderAnalysis &analysis)
{
    QList<std::pair<QString, qint64>> rows;
    for (const auto &player : analysis.players) {
        qint64 total = 0;
        for (const auto &slot : player.second)
            total += slot.second.attacks;
        rows.append({player.first, total});
    }
    // The stable sort is what keeps equal totals in the order of analysis.players: A 3, B 5, C 3
    // becomes B, A, C.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList tags;
    for (const auto &r : rows)
        tags << r.first;
    return tags;
}

QString gateKey(bool clan, const QString &tag, qsizetype wars)
{
    // The war count is part of the key, so the same tag gets another key once its number of wars
    // changes, for example "order|clan|#ABC|12" and then "order|clan|#ABC|13".
    return (clan ? QStringLiteral("order|clan|") : QStringLiteral("order|player|")) + tag + QStringLiteral("|") +
           QString::number(wars);
}

std::function<QCoro::Task<bool>()> accessCheck(const std::optional<ClanSummary> &clanSummary,
                                               const std::optional<PlayerSummary> &playerSummary,
                                               const QString &tag, StatsRepository &repository)
{
    // The check may run long after this call, so it holds a guarded pointer that turns null when
    // the repository is destroyed.
    QPointer<StatsRepository> repo(&repository);
    std::function<QCoro::Task<bool>()> check;
    if (clanSummary) {
        QStringList participants;
        // Members recur from war to war. The set drops the repeats while the list keeps the order
        // of first appearance.
        QSet<QString> seen;
        for (const RecentClanWar &w : clanSummary->recentWars) {
            for (const ClanWarMemberPerformance &m : w.members) {
                if (!seen.contains(m.tag)) {
                    seen.insert(m.tag);
                    participants << m.tag;
                }
            }
        }
        // The captures live in the returned function and not in the coroutine's frame, so that
        // function must stay alive until a task it started has finished.
        check = [repo, tag, participants]() -> QCoro::Task<bool> {
            if (!repo)
                co_return false;
            co_return co_await TacticalAccess::canViewClan(*repo, tag, participants);
        };
    } else {
        // Without a player summary the list stays empty, and the check still asks about the tag.
        QStringList keys;
        if (playerSummary) {
            for (const RecentPlayerWar &w : playerSummary->recentWars)
                keys << w.warKey;
        }
        check = [repo, tag, keys]() -> QCoro::Task<bool> {
            if (!repo)
                co_return false;
            co_return co_await TacticalAccess::canViewPlayer(*repo, tag, keys);
        };
    }
    return check;
}

} // namespace attack_order

// An empty std::function tests as false, which is how an omitted analyser is replaced by the
// default one.
AttackOrderSectionState::AttackOrderSectionState(std::optional<ClanSummary> clanSummary,
                                                 std::optional<PlayerSummary> playerSummary, QObject *parent,
                                                 ClanAnalyser ofClan, PlayerAnalyser ofPlayer)
    : QObject(parent), m_clanSummary(std::move(clanSummary)), m_playerSummary(std::move(playerSummary)),
      m_ofClan(ofClan ? std::move(ofClan) : ClanAnalyser(&AttackOrder::ofClan)),
      m_ofPlayer(ofPlayer ? std::move(ofPlayer) : PlayerAnalyser(&AttackOrder::ofPlayer))
{
}

const QList<ClanOrderAnalysis> &AttackOrderSectionState::clan()
{
    // The optional, not the list's size, tells whether the analysis has run, so an empty result is
    // not computed again. The returned reference points into this object.
    if (!m_clan)
        m_clan = m_clanSummary ? m_ofClan(*m_clanSummary) : QList<ClanOrderAnalysis>{};
    return *m_clan;
}

const QList<PlayerOrderAnalysis> &AttackOrderSectionState::player()
{
    // A clan summary takes precedence: when both summaries are given, this list is empty.
    if (!m_player)
        m_player = (!m_clanSummary && m_playerSummary) ? m_ofPlayer(*m_playerSummary) : QList<PlayerOrderAnalysis>{};
    return *m_player;
}

qsizetype AttackOrderSectionState::count()
{
    return isClanView() ? clan().size() : player().size();
}

int AttackOrderSectionState::selectedIndex()
{
    const qsizetype n = count();
    // Must come before the clamp, whose upper bound would otherwise be -1, below its lower bound.
    if (n < 1)
        return 0;
    // A stored index of 4 with three analyses gives 2; the stored value itself is not changed.
    return std::clamp(m_selectedFormat, 0, int(n - 1));
}

void AttackOrderSectionState::selectFormat(int index)
{
    // Stored without a range check, as selectedIndex() bounds it on reading.
    m_selectedFormat = index;
    emit selectionChanged();
}
