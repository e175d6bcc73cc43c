#include "ui/tactical/sankey_layout.h"

#include "core/l10n.h"

#include <algorithm>
#include <numeric>

namespace {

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

QString SankeyLayout::outcomeLabel(qint64 stars)
{
    if (stars >= 3)
        return L10n::tr("3★ PT", "3★ Triple", "3★ Triple");
    if (stars == 2)
        return QStringLiteral("2★");
    return QStringLiteral("1★/Fail");
}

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

    for (int s = 0; s < stages; ++s) {
        OrderedMap<QString, qint64> counts;
        for (const QString &v : out.stageValues[s])
            ++counts[v];
        QList<std::pair<QString, qint64>> nodes(counts.begin(), counts.end());
        std::stable_sort(nodes.begin(), nodes.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
        const qsizetype count = nodes.size();
        OrderedMap<QString, QRectF> rects;
        if (count > 0) {
            const qreal gap = gapFor(count, usable);
            const qreal gaps = gap * qreal(count - 1);
            const qreal cap = std::max(0.0, (usable - gaps) / qreal(count));
            const qreal unit = std::min(sankeyUnitCap(count), (usable - gaps) / qreal(std::max<qsizetype>(n, 1)));
            QList<qreal> heights;
            for (const auto &node : nodes)
                heights << std::min(std::max(qreal(node.second) * unit, kMinNode), cap);
            const qreal block = std::accumulate(heights.begin(), heights.end(), 0.0) + gaps;
            qreal y = kTop + std::max(0.0, (usable - block) / 2);
            const qreal x = s == 0 ? 8 : s == stages - 1 ? width - 16 : 8 + qreal(s) / qreal(stages - 1) * (width - 24);
            for (qsizetype k = 0; k < count; ++k) {
                rects[nodes[k].first] = QRectF(QPointF(x, y), QPointF(x + kBarWidth, y + heights[k]));
                y += heights[k] + gap;
            }
        }
        out.nodeRects << rects;
    }

    for (int s = 0; s + 1 < stages; ++s) {
        OrderedMap<std::pair<QString, QString>, qint64> pairs;
        QHash<QString, qint64> outTotal;
        QHash<QString, qint64> inTotal;
        const QStringList &from = out.stageValues[s];
        const QStringList &to = out.stageValues[s + 1];
        for (qsizetype j = 0; j < n; ++j) {
            ++pairs[{from[j], to[j]}];
            ++outTotal[from[j]];
            ++inTotal[to[j]];
            out.linkRecords[SankeyLinkKey{s, from[j], to[j]}].append(j);
        }
        QHash<QString, qreal> sourceOffset;
        QHash<QString, qreal> targetOffset;
        for (const auto &[value, rect] : out.nodeRects[s])
            sourceOffset[value] = rect.top();
        for (const auto &[value, rect] : out.nodeRects[s + 1])
            targetOffset[value] = rect.top();
        for (const auto &[pair, c] : pairs) {
            const QRectF r = *out.nodeRects[s].find(pair.first);
            const QRectF t = *out.nodeRects[s + 1].find(pair.second);
            const qreal ts = r.height() * qreal(c) / qreal(std::max<qint64>(outTotal.value(pair.first), 1));
            const qreal td = t.height() * qreal(c) / qreal(std::max<qint64>(inTotal.value(pair.second), 1));
            const qreal sTop = sourceOffset[pair.first];
            const qreal sBottom = sTop + ts;
            sourceOffset[pair.first] = sBottom;
            const qreal tTop = targetOffset[pair.second];
            const qreal tBottom = tTop + td;
            targetOffset[pair.second] = tBottom;
            const qreal m = (r.right() + t.left()) / 2;
            QPainterPath path;
            path.moveTo(r.right(), sTop);
            path.cubicTo(m, sTop, m, tTop, t.left(), tTop);
            path.lineTo(t.left(), tBottom);
            path.cubicTo(m, tBottom, m, sBottom, r.right(), sBottom);
            path.closeSubpath();
            path.setFillRule(Qt::WindingFill);
            out.linkPaths[SankeyLinkKey{s, pair.first, pair.second}] = path;
        }
    }
    return out;
}
