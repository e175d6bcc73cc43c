#pragma once

// The tactical section of the clan and player reports: the period's war attacks tagged with the
// army used and the enemy base layout, as tables (by army, by layout, the army x layout matrix,
// counters per layout, who attacks with what, order and target, timing), the findings, the
// untried pairs and a legend note. A pure function of the records it is given; texts follow the
// calling thread's language.

#include "ui/report/report_base.h"

#include "data/engines/tactical_insights.h"

namespace report {

// The attacks of one group (an army, a layout, a cut) as the tables print them.
struct TacticGroupRow {
    QString name; // a slug, or a row label
    qint64 n = 0;
    qint64 triples = 0;
    qint64 twos = 0;
    qint64 fails = 0;
    double avgStars = 0;
    double avgDestruction = 0;
    double avgSeconds = 0; // over the attacks with a duration; 0 without any

    bool operator==(const TacticGroupRow &) const = default;
};

class TacticalSections {
public:
    // Builds with the report's faces and blocks; the report outlives this object.
    explicit TacticalSections(const ReportBase &report);

    // The section's blocks; `perWar` (the player report) leaves out the table of players.
    BlockList tacticalSection(const QList<TacticalAttackRecord> &records, bool perWar = false) const;

    static TacticGroupRow tacticStats(const QString &name, const QList<TacticalAttackRecord> &records);
    // One row per key other than the untagged slug, in order of first appearance, then sorted by
    // attacks and 3-star rate, highest first.
    static QList<TacticGroupRow> groupBy(const QList<TacticalAttackRecord> &records,
                                         const std::function<QString(const TacticalAttackRecord &)> &key);
    static TacticGroupRow fromStat(const QString &label, const tactical_insights::TacticStat &stat);
    // "root-rider" is printed as "Root Rider".
    static QString tactic(const QString &slug);
    static QList<TacticGroupRow> timingRows(const QList<TacticalAttackRecord> &records);
    static QList<TacticGroupRow> orderTargetRows(const QList<TacticalAttackRecord> &records);
    // The text and fill colours of a 3-star rate.
    static QColor rateText(double rate);
    static QColor rateFill(double rate);
    // "67% (3)", with "*" after fewer than 3 attacks.
    static QString statRate(const tactical_insights::TacticStat &stat);

    BlockPtr sub(const QString &heading, const QString &subtitle = {}) const;
    TableRow tacticHeader(const QStringList &cells, const QSet<int> &leftColumns) const;
    std::shared_ptr<const Table> tacticTable(const QString &first, const QList<TacticGroupRow> &rows,
                                             bool rawLabels = false) const;
    std::shared_ptr<const Table> matrix(const QList<TacticalAttackRecord> &records, const QStringList &armies,
                                        const QStringList &layouts) const;
    std::shared_ptr<const Table> counters(const QList<tactical_insights::CounterPick> &picks,
                                          const QHash<QString, qint64> &layoutAttacks) const;
    BlockPtr statRateCell(const tactical_insights::TacticStat &stat) const;
    std::shared_ptr<const Table> playerArmies(const QList<tactical_insights::PlayerArmyRow> &rows) const;
    BlockPtr findingsList(const QList<tactical_insights::TacticalFinding> &findings) const;

private:
    BlockPtr armiesCell(const QStringList &entries) const;

    const ReportBase &m_report;
};

} // namespace report
