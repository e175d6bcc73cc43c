/*
 * Picks the members worth showing, then builds a card with a header, a legend and one painted
 * panel for each of them. The choice is made once, during construction, so different figures need
 * a new chart. Each panel keeps its own copy of a member and works out its height from font
 * metrics, which ties the offsets used for painting to those used for the height. With nobody to
 * show, no card is built and the chart takes no space.
 */
#include "ui/analytics/ceiling_floor_chart.h"

#include "core/l10n.h"
#include "ui/analytics/visual_analytics_widgets.h"
#include "ui/charts/cached_chart.h"
#include "ui/components/cards.h"
#include "ui/design/hub.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// select() cuts its sorted list to this length, which also bounds the number of panels in the
// card.
constexpr int kCeilingFloorShown = 8;


// One member on a rounded panel in surfaceHi at 35 %: the townhall badge, the name, the attack
// count, then the average and floor bars. Painted as one cached layer.
class CeilingFloorMember : public CachedChart {
public:
    // The vertical policy is Fixed because panelHeight() is exactly what the painted rows need.
    // The texts are painted rather than held in labels, so the name and attack count are repeated
    // in the accessible name; they are read from m_member because the argument has already been
    // moved from.
    explicit CeilingFloorMember(ClanMemberScouting member) : m_member(std::move(member))
    {
        setObjectName(QStringLiteral("ceiling_floor_member"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setAccessibleName(m_member.name + QStringLiteral(", ") + ceiling_floor::attacksText(m_member.attacks));
    }
    // The height is worked out from the fonts at each call. The widths here and in the minimum
    // ignore the length of the name, since that is elided to fit.
    QSize sizeHint() const override { return {240, panelHeight()}; }
    QSize minimumSizeHint() const override { return {160, panelHeight()}; }

protected:
    // Moves down the panel in the same steps that panelHeight() adds up. An offset changed in one
    // of the two alone would clip the floor row or leave uneven space below it.
    void paintLayer(QPainter &p, QSizeF size) const override
    {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(faded(Hub::surfaceHi(), 0.35));
        p.drawRoundedRect(QRectF(QPointF(0, 0), size), 12, 12);

        const qreal left = 12;
        const qreal right = size.width() - 12;
        const qreal top = 10;
        const qreal head = headHeight();
        // The badge.
        const TextStyle &badge = Hub::body(12, Hub::accent(), 700);
        const QString badgeText = QStringLiteral("CV ") + QString::number(m_member.townhallLevel);
        const QFontMetricsF bfm(badge.font);
        // The additions are split around the centred text: 6 px on the left and right, 2 px above
        // and below. Rounding up keeps fractional metrics from cutting the text.
        const QSizeF bs(std::ceil(bfm.horizontalAdvance(badgeText) + 12), std::ceil(bfm.height() + 4));
        const QRectF badgeBox(left, top + (head - bs.height()) / 2, bs.width(), bs.height());
        p.setBrush(faded(Hub::accent(), 0.15));
        p.drawRoundedRect(badgeBox, 6, 6);
        p.setFont(badge.font);
        p.setPen(badge.color);
        p.drawText(badgeBox, Qt::AlignCenter, badgeText);
        // The attack count, then the name in what is left.
        const TextStyle &count = Hub::body(12, Hub::textDim());
        const QString countText = ceiling_floor::attacksText(m_member.attacks);
        // Measured before the name is placed, because the count is shown in full and the name
        // gives way.
        const qreal countWidth = std::ceil(QFontMetricsF(count.font).horizontalAdvance(countText));
        p.setFont(count.font);
        p.setPen(count.color);
        p.drawText(QRectF(right - countWidth, top, countWidth, head), Qt::AlignRight | Qt::AlignVCenter, countText);
        const TextStyle &name = Hub::title(13);
        const qreal nameLeft = badgeBox.right() + 8;
        // In a 240 px panel with the badge ending at 64 and a count 60 px wide, this is 228 − 60 −
        // 8 − 72 = 88 px. It is held at 0 when the badge and the count already fill the line.
        const qreal nameWidth = std::max(0.0, right - countWidth - 8 - nameLeft);
        p.setFont(name.font);
        p.setPen(name.color);
        p.drawText(QRectF(nameLeft, top, nameWidth, head), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(name.font).elidedText(m_member.name, Qt::ElideRight, nameWidth));
        // The two bars.
        const qreal row = rowHeight();
        const qreal first = top + head + 8;
        paintRow(p, left, right, first, row, L10n::tr("Média", "Avg", "Prom."), m_member.avgDestruction, Hub::info());
        paintRow(p, left, right, first + row + 5, row, L10n::tr("Piso", "Floor", "Piso"), m_member.worstDestruction, Hub::bad());
    }

private:
    // The tallest of badge, name and count, so that all three can be centred on one line whatever
    // the font sizes are.
    static qreal headHeight()
    {
        const qreal badge = std::ceil(QFontMetricsF(Hub::body(12, Hub::accent(), 700).font).height() + 4);
        return std::max({badge, std::ceil(QFontMetricsF(Hub::title(13).font).height()),
                         std::ceil(QFontMetricsF(Hub::body(12, Hub::textDim()).font).height())});
    }
    // At least 7, the thickness of the bar, so that the bar stays inside its row even with a very
    // small font.
    static qreal rowHeight()
    {
        return std::max(7.0, std::ceil(QFontMetricsF(Hub::body(12, Hub::textDim(), 600).font).height()));
    }
    // With a head of 20 and rows of 15 this gives 10 + 20 + 8 + 15 + 5 + 15 + 10 = 83.
    static int panelHeight() { return int(std::ceil(10 + headHeight() + 8 + rowHeight() + 5 + rowHeight() + 10)); }

    // "Avg" [██████░░░] "86.4%": a 48 px label, a 7 px bar, a 46 px value, 8 px apart.
    static void paintRow(QPainter &p, qreal left, qreal right, qreal top, qreal height, const QString &label,
                         double value, const QColor &color)
    {
        const TextStyle &ls = Hub::body(12, Hub::textDim(), 600);
        p.setFont(ls.font);
        p.setPen(ls.color);
        p.drawText(QRectF(left, top, 48, height), Qt::AlignLeft | Qt::AlignVCenter, label);
        const TextStyle &vs = Hub::body(12, color, 700);
        p.setFont(vs.font);
        p.setPen(vs.color);
        p.drawText(QRectF(right - 46, top, 46, height), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(value, 'f', 1) + QLatin1Char('%'));
        // The track starts after the 48 px label and an 8 px gap. In a 240 px panel it is 228 − 46
        // − 8 − 12 − 56 = 106 px long, and 86.4 % fills about 92 px of it. The lower bound of 0
        // covers panels too narrow for a bar.
        const QRectF track(left + 56, top + (height - 7) / 2, std::max(0.0, right - 46 - 8 - left - 56), 7);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::surface());
        p.drawRoundedRect(track, 3.5, 3.5);
        // The clamp applies to the bar alone; the text beside it prints the value as given. At 0
        // the empty track is left without a fill.
        const double fraction = std::clamp(value / 100, 0.0, 1.0);
        if (fraction > 0) {
            p.setBrush(color);
            p.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * fraction, track.height())), 3.5, 3.5);
        }
    }

    ClanMemberScouting m_member;
};

} // namespace

namespace ceiling_floor {

// Filters first, so that members without attacks take up none of the limited places, then sorts,
// then cuts. The input list is left untouched.
QList<ClanMemberScouting> select(const QList<ClanMemberScouting> &members)
{
    QList<ClanMemberScouting> out;
    for (const ClanMemberScouting &m : members) {
        if (m.attacks > 0)
            out.append(m);
    }
    std::stable_sort(out.begin(), out.end(), [](const ClanMemberScouting &a, const ClanMemberScouting &b) {
        return a.avgDestruction > b.avgDestruction;
    });
    // The size test matters: resize() on a shorter list would pad it with default members.
    if (out.size() > kCeilingFloorShown)
        out.resize(kCeilingFloorShown);
    return out;
}

// Just 1 takes the singular, so 0 reads "0 attacks".
QString attacksText(qint64 attacks)
{
    const bool one = attacks == 1;
    return QString::number(attacks) + QLatin1Char(' ') +
           L10n::tr(one ? "ataque" : "ataques", one ? "attack" : "attacks", one ? "ataque" : "ataques");
}

} // namespace ceiling_floor

// m_shown is filled before the body runs and decides between the card and the empty chart.
ConsistencyCeilingFloorChart::ConsistencyCeilingFloorChart(QList<ClanMemberScouting> members, QWidget *parent)
    : QWidget(parent), m_shown(ceiling_floor::select(members))
{
    setObjectName(QStringLiteral("ceiling_floor_chart"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (m_shown.isEmpty()) {
        // The early return leaves the outer layout without a child; the fixed size and the two
        // size hints below keep the empty chart from claiming space in a parent layout.
        setFixedSize(0, 0);
        return;
    }
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new GlyphIcon(QStringLiteral("bar_chart"), 20, [] { return Hub::textDim(); }), 0, Qt::AlignTop);
    header->addWidget(new TextLabel([] {
        return L10n::tr("Consistência Individual: Teto (Destruição Média) vs Piso (Pior Ataque)",
                        "Individual Consistency: Ceiling (Avg. Destruction) vs Floor (Worst Attack)",
                        "Consistencia Individual: Techo (Destrucción Prom.) vs Piso (Peor Ataque)");
    }, []() -> const TextStyle & { return Hub::title(14); }), 1);
    column->addLayout(header);
    column->addSpacing(8);
    auto *legendBox = new QWidget;
    auto *legend = new FlowLayout(14, 4, legendBox);
    legend->addWidget(new LegendDot(Hub::info(), [] {
        return L10n::tr("Destruição Média (%)", "Avg. Destruction (%)", "Destrucción Prom. (%)");
    }));
    legend->addWidget(new LegendDot(Hub::bad(), [] { return L10n::tr("Pior Ataque (%)", "Worst Attack (%)", "Peor Ataque (%)"); }));
    column->addWidget(legendBox);
    column->addSpacing(16);
    for (const ClanMemberScouting &m : m_shown) {
        // The 10 px gap follows each panel, the last one included, so it adds to the card's bottom
        // padding of 20.
        column->addWidget(new CeilingFloorMember(m));
        column->addSpacing(10);
    }
    outer->addWidget(new AppCard(content, QMargins(20, 20, 20, 20)));
}

// Without members the hint is zero; otherwise it comes from the layout that holds the card.
QSize ConsistencyCeilingFloorChart::sizeHint() const
{
    return m_shown.isEmpty() ? QSize(0, 0) : QWidget::sizeHint();
}

QSize ConsistencyCeilingFloorChart::minimumSizeHint() const
{
    return m_shown.isEmpty() ? QSize(0, 0) : QWidget::minimumSizeHint();
}
