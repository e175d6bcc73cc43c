#pragma once

// The attack order section's analyses and the texts and rules its cards show, without widgets. The
// analyses live in AttackOrderSectionState, computed on first use and kept for the state's life, so
// that the section can be rebuilt freely (the tactical gate builds it anew at every change of
// access) and only lays out what the state holds.

#include "data/engines/attack_order.h"
#include "data/models/clan_summary.h"
#include "data/models/player_summary.h"
#include "services/hub/hub_tone.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class StatsRepository;

namespace attack_order {

// threes / attacks; 0 without attacks.
double rate(const SlotStats &stats);
// The rate × 100 rounded half away from zero, and "%".
QString rateText(double rate);
// "threes/attacks", for example 3/5.
QString hits(const SlotStats &stats);
// good from 0.7, accent from 0.4, bad below.
HubTone rateTone(double rate);
// "5v5".
QString formatLabel(qint64 teamSize);

// The suggestion keeps last war's order, or gains less than 0.05★ per war.
bool alreadyBest(const ClanOrderAnalysis &analysis);
// The roster players (in last war's order) with fewer than the required attacks in the format.
QStringList missingNames(const ClanOrderAnalysis &analysis);
// "Last war: " and the roster's names joined by " → ".
QString lastWarLine(const ClanOrderAnalysis &analysis);
// The requirement text, with " Missing: <names>." when any roster player lacks attacks.
QString requirementText(const ClanOrderAnalysis &analysis);
QString gainLine(double gain);
QString alreadyBestText();
// "<n> attacks" in English, "<n> ataques" otherwise.
QString attackCount(qint64 n);
// Avg and BASE columns: one fixed decimal, "," unless English.
QString oneDecimal(double value);
// The slot table's cells for a slot with attacks: 3★, Avg, %, Time, BASE; "—" where unknown.
QStringList slotCells(const SlotStats &stats);

// The player grid's rows: every player of the format, most attacks first, equal totals in order of
// first appearance.
QStringList gridPlayers(const ClanOrderAnalysis &analysis);

// "order|clan|<tag>|<wars>" or "order|player|<tag>|<wars>".
QString gateKey(bool clan, const QString &tag, qsizetype wars);

// The tactical access check of a hub: TacticalAccess over the clan's war participants, or over the
// player's war keys; false once the repository is gone.
std::function<QCoro::Task<bool>()> accessCheck(const std::optional<ClanSummary> &clanSummary,
                                               const std::optional<PlayerSummary> &playerSummary,
                                               const QString &tag, StatsRepository &repository);

} // namespace attack_order

class AttackOrderSectionState : public QObject {
    Q_OBJECT

public:
    using ClanAnalyser = std::function<QList<ClanOrderAnalysis>(const ClanSummary &)>;
    using PlayerAnalyser = std::function<QList<PlayerOrderAnalysis>(const PlayerSummary &)>;

    // A clan summary selects the clan view. The analysers default to AttackOrder's.
    AttackOrderSectionState(std::optional<ClanSummary> clanSummary,
                            std::optional<PlayerSummary> playerSummary, QObject *parent = nullptr,
                            ClanAnalyser ofClan = {}, PlayerAnalyser ofPlayer = {});

    bool isClanView() const { return m_clanSummary.has_value(); }
    // Computed on first use and kept; empty for the other view.
    const QList<ClanOrderAnalysis> &clan();
    const QList<PlayerOrderAnalysis> &player();
    // The analyses of the view.
    qsizetype count();
    int selectedFormat() const { return m_selectedFormat; }
    // selectedFormat clamped to the analyses; 0 without any.
    int selectedIndex();
    // A chip's tap: any index, selected or not.
    void selectFormat(int index);

signals:
    void selectionChanged();

private:
    std::optional<ClanSummary> m_clanSummary;
    std::optional<PlayerSummary> m_playerSummary;
    ClanAnalyser m_ofClan;
    PlayerAnalyser m_ofPlayer;
    std::optional<QList<ClanOrderAnalysis>> m_clan;
    std::optional<QList<PlayerOrderAnalysis>> m_player;
    int m_selectedFormat = 0;
};
