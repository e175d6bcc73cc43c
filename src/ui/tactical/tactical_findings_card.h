#pragma once

// The ranked findings over the shown records, each as a tinted icon box beside its sentence and its
// sample size, then the army and layout pairs never tried together. The card has no space above it.
//
//   Hub::card (radius 20), padding 20: [lightbulb textDim] "Findings" (title 15)   10
//   rows 10 apart: [box 14 % kind colour, radius 8, icon 16] 10 sentence (body 12.5 text, 1.3)
//                                                              2 sample label (body 10.5, colour)
//   or one line (body 12 textDim): "Not enough attacks yet…" / "Tag army and layout…"
//   [8 "Not tested yet" 4 note (body 11) 8 chips "A × L" (title 12, neutral, radius 8) 8 × 6]

#include "data/engines/tactical_insights.h"

#include <QWidget>

class TacticalFindingsCard : public QWidget {
    Q_OBJECT

public:
    explicit TacticalFindingsCard(const tactical_insights::Records &records, QWidget *parent = nullptr);

    const QList<tactical_insights::TacticalFinding> &findings() const { return m_findings; }
    const QList<tactical_insights::TestGap> &gaps() const { return m_gaps; }
    // "A × L" of a gap.
    static QString gapText(const tactical_insights::TestGap &gap);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<tactical_insights::TacticalFinding> m_findings;
    QList<tactical_insights::TestGap> m_gaps;
};
