#include "ui/analytics/ceiling_floor_chart.h"

#include "core/l10n.h"
#include "ui/analytics/visual_analytics_widgets.h"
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

namespace {

constexpr int kCeilingFloorShown = 8;


// A rounded panel in surfaceHi at 35 %.
class CeilingFloorPanel : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(faded(Hub::surfaceHi(), 0.35));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

class CeilingFloorBadge : public QWidget {
public:
    explicit CeilingFloorBadge(QString text) : m_text(std::move(text)) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(Hub::body(12, Hub::accent(), 700).font);
        return {int(std::ceil(fm.horizontalAdvance(m_text) + 12)), int(std::ceil(fm.height() + 4))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(faded(Hub::accent(), 0.15));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        const TextStyle &s = Hub::body(12, Hub::accent(), 700);
        p.setFont(s.font);
        p.setPen(s.color);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// A 7 px bar filled to a fraction on a surface track.
class CeilingFloorBar : public QWidget {
public:
    CeilingFloorBar(double fraction, std::function<QColor()> color) : m_fraction(fraction), m_color(std::move(color))
    {
        setFixedHeight(7);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::surface());
        p.drawRoundedRect(QRectF(rect()), 3.5, 3.5);
        if (m_fraction > 0) {
            p.setBrush(m_color());
            p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 3.5, 3.5);
        }
    }

private:
    double m_fraction;
    std::function<QColor()> m_color;
};

QHBoxLayout *ceilingFloorRow(const QString &label, double value, std::function<QColor()> color)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *name = new TextLabel([label] { return label; }, []() -> const TextStyle & { return Hub::body(12, Hub::textDim(), 600); });
    name->setFixedWidth(48);
    row->addWidget(name);
    row->addWidget(new CeilingFloorBar(std::clamp(value / 100, 0.0, 1.0), color), 1, Qt::AlignVCenter);
    const QString text = QString::number(value, 'f', 1) + QLatin1Char('%');
    auto *v = new TextLabel([text] { return text; }, [color]() -> const TextStyle & { return Hub::body(12, color(), 700); });
    v->setFixedWidth(46);
    v->setAlignment(Qt::AlignRight);
    row->addWidget(v);
    return row;
}

} // namespace

namespace ceiling_floor {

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
    if (out.size() > kCeilingFloorShown)
        out.resize(kCeilingFloorShown);
    return out;
}

QString attacksText(qint64 attacks)
{
    const bool one = attacks == 1;
    return QString::number(attacks) + QLatin1Char(' ') +
           L10n::tr(one ? "ataque" : "ataques", one ? "attack" : "attacks", one ? "ataque" : "ataques");
}

} // namespace ceiling_floor

ConsistencyCeilingFloorChart::ConsistencyCeilingFloorChart(QList<ClanMemberScouting> members, QWidget *parent)
    : QWidget(parent), m_shown(ceiling_floor::select(members))
{
    setObjectName(QStringLiteral("ceiling_floor_chart"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (m_shown.isEmpty()) {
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
        auto *panel = new CeilingFloorPanel;
        panel->setObjectName(QStringLiteral("ceiling_floor_member"));
        auto *box = new QVBoxLayout(panel);
        box->setContentsMargins(12, 10, 12, 10);
        box->setSpacing(0);
        auto *identity = new QHBoxLayout;
        identity->setSpacing(8);
        identity->addWidget(new CeilingFloorBadge(QStringLiteral("CV ") + QString::number(m.townhallLevel)));
        auto *name = new TextLabel([n = m.name] { return n; }, []() -> const TextStyle & { return Hub::title(13); });
        name->setMaxLines(1);
        identity->addWidget(name, 1);
        const qint64 attacks = m.attacks;
        auto *count = new TextLabel([attacks] { return ceiling_floor::attacksText(attacks); },
                                    []() -> const TextStyle & { return Hub::body(12, Hub::textDim()); });
        count->setObjectName(QStringLiteral("ceiling_floor_attacks"));
        identity->addWidget(count);
        box->addLayout(identity);
        box->addSpacing(8);
        box->addLayout(ceilingFloorRow(L10n::tr("Média", "Avg", "Prom."), m.avgDestruction, [] { return Hub::info(); }));
        box->addSpacing(5);
        box->addLayout(ceilingFloorRow(L10n::tr("Piso", "Floor", "Piso"), m.worstDestruction, [] { return Hub::bad(); }));
        column->addWidget(panel);
        column->addSpacing(10);
    }
    outer->addWidget(new AppCard(content, QMargins(20, 20, 20, 20)));
}

QSize ConsistencyCeilingFloorChart::sizeHint() const
{
    return m_shown.isEmpty() ? QSize(0, 0) : QWidget::sizeHint();
}

QSize ConsistencyCeilingFloorChart::minimumSizeHint() const
{
    return m_shown.isEmpty() ? QSize(0, 0) : QWidget::minimumSizeHint();
}
