#pragma once

// The profiles card lists every tagged army and attacked layout of the shown records as a chip with
// its attack count; a chip opens the profile sheet of that army or layout: its result tiles, the
// triple rate adjusted for the sample size, the trend between recent and earlier wars, its results
// per layout (or per army) and, for a clan, the members who use it best. Neither keeps state.
//
//   Hub::card 20, padding 20
//   [badge textDim] "Profiles" (title 15)
//   hint (body 11 textDim)
//   "Armies" (caption)            [Label  n] [Label  n] …  wrapping 8
//   "Layouts attacked" (caption)  [Label  n] …
//
//   sheet: handle | [bolt / shield accent] label (title 18) / "Army profile" | [×]
//          ─────────
//          tiles wrapping 8 | confidence line | "Trend" … | "Against each layout" rows | "Who uses it best"

#include "data/engines/tactical_insights.h"
#include "ui/sheets/sheet_parts.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

namespace tactical_profiles {

struct NameCount {
    qsizetype n = 0;
    QString name;
    bool operator==(const NameCount &) const = default;
};

// The tagged armies (or layouts) of the records, most attacks first, equal counts in first-seen
// order; the untagged slug is left out.
QList<NameCount> countNames(const QList<TacticalAttackRecord> &records, bool armies);

struct GroupRow {
    QString name;
    tactical_insights::TacticStat stat;
    bool operator==(const GroupRow &) const = default;
};

// The records of the sheet's slug.
QList<TacticalAttackRecord> selection(const QList<TacticalAttackRecord> &records, const QString &slug, bool isArmy);
// By the other slug (layouts of an army, armies of a layout), untagged left out: most attacks
// first, then the higher adjusted triple rate.
QList<GroupRow> otherGroups(const QList<TacticalAttackRecord> &selection, bool isArmy);
// By player tag, named by the first record: the higher adjusted triple rate first, then more attacks.
QList<GroupRow> playerGroups(const QList<TacticalAttackRecord> &selection);
// "small sample · 3★ adjusted for sample size: 21%".
QString confidenceLine(const tactical_insights::TacticStat &stat);
// "Recent wars: 50% 3★ (6 attacks) · earlier: 33% (3)."
QString trendSentence(const tactical_insights::TrendPair &trend);
// "5/7 3★ · 71%".
QString rowResult(const tactical_insights::TacticStat &stat);

} // namespace tactical_profiles

class TacticalProfilesCard : public QWidget {
    Q_OBJECT

public:
    TacticalProfilesCard(QList<TacticalAttackRecord> records, bool isClan, QWidget *parent = nullptr);

    bool hasContent() const { return !m_armies.isEmpty() || !m_layouts.isEmpty(); }
    const QList<tactical_profiles::NameCount> &armies() const { return m_armies; }
    const QList<tactical_profiles::NameCount> &layouts() const { return m_layouts; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<TacticalAttackRecord> m_records;
    QList<tactical_profiles::NameCount> m_armies;
    QList<tactical_profiles::NameCount> m_layouts;
};

class TacticalProfileSheet : public sheet_parts::SheetFrame {
    Q_OBJECT

public:
    TacticalProfileSheet(QString slug, bool isArmy, QList<TacticalAttackRecord> records, bool isClan,
                         QWidget *parent = nullptr);
    QSize sizeHint() const override;

private:
    QWidget *m_top = nullptr;
    QWidget *m_body = nullptr;
};

// Opens the sheet of the slug over the context; completes when it closes.
QCoro::Task<void> showTacticalProfileSheet(QWidget *context, bool isArmy, bool isClan, QString slug,
                                          QList<TacticalAttackRecord> records);
