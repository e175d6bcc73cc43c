#pragma once

// The geometry of the decision flow: one column of nodes per stage of an attack (the player, for a
// clan; the army; the attacked layout; the outcome), each node as tall as the attacks through it
// allow, and one band between every two adjacent nodes that attacks connect, as a closed path of
// two cubic curves. Pure: it reads the records and the canvas size and keeps nothing.
//
// Nodes of a stage, by count (ties in first appearance): usable height U = H − 42 from y = 30; gap
// g = 8, shrunk when n nodes of 1 px and their gaps would not fit, so that every node keeps at
// least 1 px (or an equal share of U when n exceeds it) inside the canvas; cap L = (U − G) / n;
// unit u = min(C, (U − G) / N) with C 36 (n ≤ 2), 44 (3–4), 54 (5+); height min(max(c·u, 14), L);
// the block centred in U. Columns at 8, 8 + s / (S − 1) · (W − 24) and W − 16, bars 8 wide.

#include "data/engines/ordered_map.h"
#include "data/models/tactical_attack_record.h"

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

struct SankeyLinkKey {
    int stage = 0; // the source stage; the target is the next one
    QString from;
    QString to;
    bool operator==(const SankeyLinkKey &) const = default;
};

inline size_t qHash(const SankeyLinkKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.stage, key.from, key.to);
}

struct SankeyLayout {
    static constexpr qreal kTop = 30;
    static constexpr qreal kReserved = 42;
    static constexpr qreal kGap = 8;
    static constexpr qreal kBarWidth = 8;
    static constexpr qreal kMinNode = 14;

    QList<QStringList> stageValues; // per stage, the value of every record
    QList<QList<int>> stageNodes;   // per stage, the node of every record (its place in nodeRects)
    QStringList stageLabels;
    QList<OrderedMap<QString, QRectF>> nodeRects; // per stage, in node order
    OrderedMap<SankeyLinkKey, QPainterPath> linkPaths;
    OrderedMap<SankeyLinkKey, QList<qsizetype>> linkRecords; // record indices, ascending

    static SankeyLayout compute(bool isClan, const QList<TacticalAttackRecord> &records, QSizeF size);
    // "3★ Triple" (pt "3★ PT"), "2★", "1★/Fail", in the current language.
    static QString outcomeLabel(qint64 stars);
    // The gap between the nodes of a stage of n nodes in a usable height.
    static qreal gapFor(qsizetype nodes, qreal usable);
};
