/*
 * Turns a list of attack records into node rectangles and band paths for a canvas size. compute
 * first notes each record's value per stage, then gives equal values one node number, then sizes
 * and places the nodes, and last stacks the bands between neighbouring stages. Two numberings meet
 * here: ids, names, counts and rects go by first appearance, while nodeRects and stageNodes go by
 * the sorted place. Mixing them would attach bands or records to the wrong node.
 */
#include "ui/tactical/sankey_layout.h"

#include "core/l10n.h"

#include <algorithm>
#include <numeric>

namespace {

// Without the player column the stage shifts by one, so stage 0 is the army and stage 2 becomes 3,
// the outcome, which the default covers.
QString sankeyStageTitle(int stage, bool isClan)
{
    switch (isClan ? stage : stage + 1) {
    case 0:
        return L10n::tr("Jogador", "Player", "Jugador");
    case 1:
        return L10n::tr("Exército", "Army", "Ejército");
    case 2:
        return L10n::tr("Base atacada", "Attacked base", "Base atacada");
    default:
        break;
    }
    return L10n::tr("Resultado", "Outcome", "Resultado");
}

qreal sankeyUnitCap(qsizetype nodes)
{
    if (nodes <= 2)
        return 36;
    if (nodes <= 4)
        return 44;
    return 54;
}

} // namespace

// The label doubles as the node's name, so the outcome in a link key has to come from here too. No
// star and one star fall into the same node.
QString SankeyLayout::outcomeLabel(qint64 stars)
{
    if (stars >= 3)
        return L10n::tr("3★ PT", "3★ Triple", "3★ Triple");
    if (stars == 2)
        return QStringLiteral("2★");
    return QStringLiteral("1★/Fail");
}

// With 238 px usable, 10 nodes keep the full 8 px, 40 nodes get 198 / 39, about 5.1, and 300 nodes
// make the room negative, which clamps to 0. The early return keeps the divisor above zero.
qreal SankeyLayout::gapFor(qsizetype nodes, qreal usable)
{
    if (nodes < 2)
        return 0;
    // Every node keeps at least 1 px; the gaps give way first.
    const qreal room = usable - qreal(nodes);
    return std::clamp(room / qreal(nodes - 1), 0.0, kGap);
}

SankeyLayout SankeyLayout::compute(bool isClan, const QList<TacticalAttackRecord> &records, QSizeF size)
{
    SankeyLayout out;
    const int stages = isClan ? 4 : 3;
    const qsizetype n = records.size();
    const qreal width = size.width();
    const qreal usable = std::max(0.0, size.height() - kReserved);

    for (int s = 0; s < stages; ++s) {
        QStringList values;
        values.reserve(n);
        const int kind = isClan ? s : s + 1;
        for (const TacticalAttackRecord &r : records) {
            switch (kind) {
            case 0:
                values << r.playerName;
                break;
            case 1:
                values << r.army;
                break;
            case 2:
                values << r.baseStyle;
                break;
            default:
                values << outcomeLabel(r.stars);
                break;
            }
        }
        out.stageValues << values;
        out.stageLabels << sankeyStageTitle(s, isClan);
    }

    // Each stage's values as node numbers in first-appearance order, so that the links are
    // counted over integers.
    QList<QList<int>> ids(stages);
    QList<QStringList> names(stages);
    QList<QList<qint64>> counts(stages);
    for (int s = 0; s < stages; ++s) {
        QHash<QString, int> index;
        ids[s].reserve(n);
        for (const QString &v : out.stageValues[s]) {
            auto it = index.constFind(v);
            if (it == index.cend()) {
                it = index.insert(v, int(names[s].size()));
                names[s] << v;
                counts[s] << 0;
            }
            ++counts[s][*it];
            ids[s] << *it;
        }
    }

    QList<QList<QRectF>> rects(stages);
    for (int s = 0; s < stages; ++s) {
        const qsizetype count = names[s].size();
        QList<int> order(count);
        std::iota(order.begin(), order.end(), 0);
        // order maps a place to a node number: counts 1, 3, 3 give 1, 2, 0, since the stable sort
        // leaves equal counts as they were.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return counts[s][a] > counts[s][b]; });
        OrderedMap<QString, QRectF> placed;
        rects[s].resize(count);
        if (count > 0) {
            const qreal gap = gapFor(count, usable);
            const qreal gaps = gap * qreal(count - 1);
            const qreal cap = std::max(0.0, (usable - gaps) / qreal(count));
            // For 238 px and counts 5, 3 and 2: gaps 16, cap 74, unit min(44, 22.2), heights 74
            // (cut from 111), 66.6 and 44.4, and the block of 201 starts at y 48.5.
            const qreal unit = std::min(sankeyUnitCap(count), (usable - gaps) / qreal(std::max<qsizetype>(n, 1)));
            QList<qreal> heights(count);
            qreal block = gaps;
            for (qsizetype k = 0; k < count; ++k) {
                // The cap is applied last and so beats the 14 px minimum; the other way round,
                // many small nodes would run past the canvas.
                heights[k] = std::min(std::max(qreal(counts[s][order[k]]) * unit, kMinNode), cap);
                block += heights[k];
            }
            qreal y = kTop + std::max(0.0, (usable - block) / 2);
            const qreal x = s == 0 ? 8 : s == stages - 1 ? width - 16 : 8 + qreal(s) / qreal(stages - 1) * (width - 24);
            for (qsizetype k = 0; k < count; ++k) {
                const QRectF r(QPointF(x, y), QPointF(x + kBarWidth, y + heights[k]));
                rects[s][order[k]] = r;
                placed[names[s][order[k]]] = r;
                y += heights[k] + gap;
            }
        }
        out.nodeRects << placed;
        // The inverse of order: 1, 2, 0 becomes 2, 0, 1, which translates a record's node number
        // into its place in nodeRects.
        QList<int> place(count);
        for (qsizetype k = 0; k < count; ++k)
            place[order[k]] = int(k);
        QList<int> nodes;
        nodes.reserve(n);
        for (const int id : ids[s])
            nodes << place[id];
        out.stageNodes << nodes;
    }

    for (int s = 0; s + 1 < stages; ++s) {
        const qint64 targets = names[s + 1].size();
        QHash<qint64, int> pairIndex;
        QList<std::pair<int, int>> pairs;
        QList<QList<qsizetype>> members;
        for (qsizetype j = 0; j < n; ++j) {
            // Unique per pair because the target number stays below targets: from 2 to 1 with 3
            // targets is 7.
            const qint64 key = qint64(ids[s][j]) * targets + ids[s + 1][j];
            auto it = pairIndex.constFind(key);
            if (it == pairIndex.cend()) {
                it = pairIndex.insert(key, int(pairs.size()));
                pairs.append({ids[s][j], ids[s + 1][j]});
                members.append(QList<qsizetype>());
            }
            members[*it].append(j);
        }
        // The next free y on a node's outgoing and incoming side. Bands stack there without gaps,
        // in the order their pairs first appear.
        QList<qreal> sourceOffset(names[s].size());
        QList<qreal> targetOffset(names[s + 1].size());
        for (qsizetype k = 0; k < sourceOffset.size(); ++k)
            sourceOffset[k] = rects[s][k].top();
        for (qsizetype k = 0; k < targetOffset.size(); ++k)
            targetOffset[k] = rects[s + 1][k].top();
        for (qsizetype p = 0; p < pairs.size(); ++p) {
            const auto [from, to] = pairs[p];
            // Both ends scale on their own node: 2 of 5 attacks on a 74 px source take 29.6 px,
            // and the same 2 of 3 on a 60 px target take 40.
            const qreal c = qreal(members[p].size());
            const QRectF r = rects[s][from];
            const QRectF t = rects[s + 1][to];
            // A node's out-total and in-total are its count.
            const qreal ts = r.height() * c / qreal(std::max<qint64>(counts[s][from], 1));
            const qreal td = t.height() * c / qreal(std::max<qint64>(counts[s + 1][to], 1));
            const qreal sTop = sourceOffset[from];
            const qreal sBottom = sTop + ts;
            sourceOffset[from] = sBottom;
            const qreal tTop = targetOffset[to];
            const qreal tBottom = tTop + td;
            targetOffset[to] = tBottom;
            const qreal m = (r.right() + t.left()) / 2;
            QPainterPath path;
            path.moveTo(r.right(), sTop);
            path.cubicTo(m, sTop, m, tTop, t.left(), tTop);
            path.lineTo(t.left(), tBottom);
            path.cubicTo(m, tBottom, m, sBottom, r.right(), sBottom);
            path.closeSubpath();
            path.setFillRule(Qt::WindingFill);
            const SankeyLinkKey key{s, names[s][from], names[s + 1][to]};
            out.linkRecords[key] = std::move(members[p]);
            out.linkPaths[key] = path;
        }
    }
    return out;
}
