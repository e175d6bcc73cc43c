#include "ui/league/league_standings.h"

#include "core/l10n.h"
#include "ui/band/band_compact_row.h"
#include "ui/band/folding_band_card.h"
#include "ui/components/cards.h"
#include "ui/components/painted_box.h"
#include "ui/components/rows.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/text_style.h"
#include "ui/league/league_parts.h"
#include "ui/league/league_texts.h"
#include "ui/league/league_views.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/text_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace clan_war_league_screen {

namespace {

QString starsText(qint64 n)
{
    return QString::number(n) + QStringLiteral("★");
}

QString promotionLabel()
{
    return L10n::tr("Zona de promoção", "Promotion zone", "Zona de ascenso");
}

QString relegationLabel()
{
    return L10n::tr("Zona de rebaixamento", "Relegation zone", "Zona de descenso");
}

// Dashes, the label and dashes, in the colour.
class ZoneLine : public QWidget {
public:
    ZoneLine(QColor color, QString text) : m_color(std::move(color)), m_text(std::move(text))
    {
        setObjectName(QStringLiteral("zone-line"));
        setAccessibleName(m_text);
        setFixedHeight(int(std::ceil(QFontMetricsF(style().font).height())) + 6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TextStyle &st = style();
        const QFontMetricsF fm(st.font);
        const QRectF box = QRectF(rect()).adjusted(12, 3, -12, -3);
        const qreal textW = fm.horizontalAdvance(m_text) + 16;
        const qreal half = std::max<qreal>(0, (box.width() - textW) / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        const auto dashes = [&](qreal x0, qreal w) {
            const int n = int(std::floor(w / 8));
            if (n <= 0)
                return;
            const qreal step = n > 1 ? (w - 4) / (n - 1) : 0;
            for (int i = 0; i < n; ++i)
                p.drawRect(QRectF(x0 + i * step, box.center().y() - 0.75, 4, 1.5));
        };
        dashes(box.left(), half);
        dashes(box.left() + half + textW, half);
        p.setFont(st.font);
        p.setPen(m_color);
        p.drawText(QRectF(box.left() + half, box.top(), textW, box.height()), Qt::AlignCenter, m_text);
    }

private:
    const TextStyle &style() const { return Hub::body(10, m_color, 900); }
    QColor m_color;
    QString m_text;
};

// The rank square, the badge, the name over the result squares, the points block and the chevron.
QWidget *standingRow(const CwlStanding &s, qint64 top, bool own, std::optional<QColor> zone, bool wide)
{
    auto *box = new PaintedBox([own] { return own ? tinted(Hub::accent(), 0.12) : QColor(Qt::transparent); }, 0);
    QBoxLayout *l = row(box, 0);
    l->setContentsMargins(12, 9, 12, 9);
    const QString rank = QString::number(s.rank);
    l->addWidget(painted(QSize(26, 26), [rank, own, zone](QPainter &p, const QRectF &r) {
        const QRectF b = r.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(zone ? tinted(*zone, 0.6) : Hub::outline(), 1));
        p.setBrush(zone ? tinted(*zone, 0.18) : Hub::surfaceHi());
        p.drawRoundedRect(b, 7, 7);
        const TextStyle &st = Hub::title(12, own ? Hub::accent() : Hub::text());
        p.setFont(st.font);
        p.setPen(st.color);
        p.drawText(r, Qt::AlignCenter, rank);
    }), 0, Qt::AlignVCenter);
    l->addSpacing(10);
    l->addWidget(new Badge(s.clan.badge.value_or(QString()), s.clan.clanLevel, 34), 0, Qt::AlignVCenter);
    l->addSpacing(12);
    auto *middle = new QWidget;
    QVBoxLayout *m = column(middle, 4);
    m->addWidget(label(s.clan.name, [own]() -> const TextStyle & { return Hub::title(13, own ? Hub::accent() : Hub::text()); }));
    auto *squares = new QWidget;
    QBoxLayout *sq = row(squares, 3);
    for (const auto &r : s.results)
        sq->addWidget(new ResultSquare(r));
    sq->addStretch(1);
    m->addWidget(squares);
    l->addWidget(middle, 1);
    l->addSpacing(8);
    const int blockW = wide ? 132 : 62;
    const QString points = QString::number(s.points);
    const QString destr = pct(s.destruction);
    const qreal share = top > 0 ? std::clamp(qreal(s.points) / qreal(top), 0.0, 1.0) : 0.0;
    const int blockH = wide ? 26 : 38;
    auto *block = painted(QSize(blockW, blockH), [=](QPainter &p, const QRectF &r) {
        const TextStyle &num = Hub::title(14, Hub::text());
        const QFontMetricsF fm(num.font);
        const TextStyle &small = Hub::body(wide ? 11 : 10, Hub::textDim());
        const QFontMetricsF fs(small.font);
        qreal right = r.right();
        if (wide) {
            const qreal dw = fs.horizontalAdvance(destr);
            p.setFont(small.font);
            p.setPen(small.color);
            p.drawText(QRectF(right - dw, 0, dw, fm.height()), Qt::AlignRight | Qt::AlignVCenter, destr);
            right -= dw + 6;
        }
        icons::paint(p, QRectF(right - 14, (fm.height() - 14) / 2, 14, 14), QStringLiteral("star_rounded"),
                     Hub::accent(), 14);
        right -= 16;
        const qreal pw = fm.horizontalAdvance(points);
        p.setFont(num.font);
        p.setPen(num.color);
        p.drawText(QRectF(right - pw, 0, pw + 1, fm.height()), Qt::AlignRight | Qt::AlignVCenter, points);
        const qreal barY = fm.height() + 5 - 4;
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::surfaceHi());
        p.drawRoundedRect(QRectF(r.left(), barY, r.width(), 4), 2, 2);
        if (share > 0) {
            p.setBrush(own ? Hub::accent() : tinted(Hub::info(), 0.8));
            p.drawRoundedRect(QRectF(r.left(), barY, r.width() * share, 4), 2, 2);
        }
        if (!wide) {
            p.setFont(small.font);
            p.setPen(small.color);
            p.drawText(QRectF(r.left(), barY + 4 + 3 - 2, r.width(), fs.height()), Qt::AlignRight | Qt::AlignTop, destr);
        }
    });
    block->setObjectName(QStringLiteral("points-block"));
    l->addWidget(block, 0, Qt::AlignVCenter);
    l->addSpacing(4);
    l->addWidget(new OpenArrow, 0, Qt::AlignVCenter);
    return box;
}

} // namespace

std::optional<QColor> TableZones::colorOf(int index, int count) const
{
    if (!apply)
        return std::nullopt;
    if (index < promotion)
        return Hub::good();
    if (index < count - relegation)
        return std::nullopt;
    return Hub::bad();
}

TableZones tableZones(const CwlLeague *league, int count)
{
    TableZones z;
    if (!league || !league->promotion || !league->relegation)
        return z;
    z.promotion = *league->promotion;
    z.relegation = *league->relegation;
    z.apply = z.promotion + z.relegation < count;
    return z;
}

std::optional<HeroZone> HeroCard::zone(const CwlLeague *league, const QList<CwlStanding> &standings, int index)
{
    const std::optional<CwlZone> z = cwl_leagues::cwlZoneOf(league, standings, index);
    if (!z)
        return std::nullopt;
    const QString mid = L10n::tr("No meio da tabela", "Mid-table", "A mitad de tabla");
    switch (z->kind) {
    case CwlZoneKind::promotion:
        return HeroZone{Hub::good(), promotionLabel(),
                        starsText(z->lead.value_or(0)) +
                            L10n::tr(" à frente do 1º fora da zona", " ahead of the first outside the zone",
                                     " por delante del 1.º fuera de la zona")};
    case CwlZoneKind::relegation:
        return HeroZone{Hub::bad(), relegationLabel(),
                        starsText(z->behindSafety.value_or(0)) +
                            L10n::tr(" atrás do 1º seguro", " behind the first safe clan", " detrás del 1.º a salvo")};
    case CwlZoneKind::middle:
        break;
    }
    const QString up = starsText(z->behindPromotion.value_or(0));
    if (z->aboveRelegation) {
        return HeroZone{Hub::info(), mid,
                        up + L10n::tr(" para subir · ", " to go up · ", " para subir · ") +
                            starsText(*z->aboveRelegation) +
                            L10n::tr(" de folga para o rebaixamento", " clear of relegation",
                                     " de margen sobre el descenso")};
    }
    return HeroZone{Hub::info(), mid, up + L10n::tr(" para subir", " to go up", " para subir")};
}

HeroCard::HeroCard(const CwlData &data, const QString &tag, const QList<CwlStanding> &standings,
                   const QString &leagueName, const QString &leagueIconUrl, const CwlLeague *league,
                   AnimationController *fold, std::function<void()> onUnfold, QWidget *parent)
    : QWidget(parent)
{
    const QString own = cwl_analyzer::normalizeTag(tag);
    int index = -1;
    for (int i = 0; i < standings.size(); ++i) {
        if (standings[i].clan.tag == own) {
            index = i;
            break;
        }
    }
    m_own = index >= 0;
    const std::optional<HeroZone> z = m_own ? zone(league, standings, index) : std::nullopt;

    // The body.
    auto *body = new QWidget;
    QVBoxLayout *b = column(body, 10);
    if (!m_own) {
        TextLabel *line = label(cwlRoundLine(data, own, QDateTime::currentDateTime()),
                                [] { return std::cref(AppText::caption(Hub::textDim())); });
        line->setObjectName(QStringLiteral("hero-round-line"));
        b->addWidget(line);
    } else {
        const CwlStanding &s = standings[index];
        auto *top = new QWidget;
        QBoxLayout *t = row(top, 12);
        const QColor rankColor = z ? z->color : Hub::text();
        KeyValue::Fields kv;
        kv.label = [] { return L10n::tr("Posição no grupo", "Group rank", "Posición en el grupo"); };
        const QString rank = QString::number(s.rank) + QStringLiteral("º");
        kv.value = [rank] { return rank; };
        kv.valueColor = [rankColor] { return rankColor; };
        kv.size = KeyValue::kHeadline;
        const QString of = L10n::tr("de ", "of ", "de ") + QString::number(standings.size());
        kv.suffix = label(of, [] { return std::cref(AppText::caption(Hub::textDim())); });
        if (z) {
            const QString caption = z->label + QStringLiteral(" · ") + z->detail;
            kv.caption = [caption] { return caption; };
        }
        auto *key = new KeyValue(kv);
        key->setObjectName(QStringLiteral("hero-rank"));
        t->addWidget(key, 1);
        if (!leagueIconUrl.isEmpty())
            t->addWidget(leagueIcon(leagueIconUrl, 48), 0, Qt::AlignVCenter);
        b->addWidget(top);
        const QString pts = starsText(s.points);
        const QString destr = pct(s.destruction);
        const QString record = QStringLiteral("%1-%2-%3").arg(s.wins).arg(s.draws).arg(s.losses);
        const auto valueRow = [](components::TextFn key, const QString &value) {
            ValueRow::Fields f;
            f.label = std::move(key);
            f.value = [value] { return value; };
            return new ValueRow(f);
        };
        b->addWidget(valueRow([] { return L10n::tr("Estrelas", "Stars", "Estrellas"); }, pts));
        b->addWidget(valueRow([] { return L10n::tr("Destruição total", "Total destruction", "Destrucción total"); }, destr));
        b->addWidget(valueRow([] { return L10n::tr("Campanha (V-E-D)", "Record (W-D-L)", "Campaña (V-E-D)"); }, record));
    }

    // The folded row.
    QWidget *trailing = nullptr;
    if (m_own) {
        const CwlStanding &s = standings[index];
        trailing = new QWidget;
        QBoxLayout *tr = row(trailing, 6);
        const QColor rankColor = z ? z->color : Hub::accent();
        const QString rank = QString::number(s.rank) + QStringLiteral("º");
        tr->addWidget(label(rank, [rankColor] { return std::cref(AppText::lilita(rankColor, 20)); }));
        const QString pts = starsText(s.points);
        tr->addWidget(label(pts, [] { return std::cref(Hub::body(13, Hub::textDim(), 700)); }), 0, Qt::AlignVCenter);
    }
    const QString title = leagueName.isEmpty()
                              ? L10n::tr("Liga de Guerras de Clãs", "Clan War League", "Liga de Guerras de Clanes")
                              : leagueName;
    auto *compact = new BandCompactRow(leagueIcon(leagueIconUrl, 20), title, trailing);
    compact->setObjectName(QStringLiteral("hero-compact"));

    auto *cardWidget = new FoldingBandCard(fold, body, compact, fold ? std::move(onUnfold) : std::function<void()>{});
    row(this)->addWidget(cardWidget);
}

StandingsCard::StandingsCard(const QList<CwlStanding> &standings, const QString &tag, const CwlLeague *league,
                             bool wide, std::function<void(const QString &)> onClan, QWidget *parent)
    : QWidget(parent)
{
    const QString own = cwl_analyzer::normalizeTag(tag);
    QVBoxLayout *l = column(this, 0);
    l->addWidget(new Section(L10n::tr("Classificação", "Standings", "Clasificación")));
    l->addSpacing(10);
    const int n = int(standings.size());
    const TableZones zones = tableZones(league, n);
    qint64 top = 0;
    for (const CwlStanding &s : standings)
        top = std::max(top, s.points);

    auto *table = new QWidget;
    QVBoxLayout *t = column(table, 0);
    t->setContentsMargins(0, 6, 0, 6);
    for (int i = 0; i < n; ++i) {
        const CwlStanding &s = standings[i];
        if (zones.apply && i == n - zones.relegation) {
            t->addWidget(new ZoneLine(Hub::bad(), relegationLabel()));
            ++m_zoneLines;
        }
        const QString clanTag = s.clan.tag;
        Pressable *rowPress = tappable(standingRow(s, top, s.clan.tag == own, zones.colorOf(i, n), wide),
                                       [onClan, clanTag] {
                                           if (onClan)
                                               onClan(clanTag);
                                       },
                                       QStringLiteral("standing-") + clanTag, 1.0, 8);
        rowPress->setAccessibleName(QString::number(s.rank) + QStringLiteral(". ") + s.clan.name);
        m_rows.append(rowPress);
        t->addWidget(rowPress);
        if (zones.apply && i == zones.promotion - 1) {
            t->addWidget(new ZoneLine(Hub::good(), promotionLabel()));
            ++m_zoneLines;
        }
    }
    l->addWidget(card(table, QMargins(0, 0, 0, 0), 18));

    l->addSpacing(10);
    auto *legend = new QWidget;
    auto *flow = new FlowLayout(12, 6, legend);
    for (CwlResult r : {CwlResult::win, CwlResult::loss, CwlResult::draw, CwlResult::live, CwlResult::pending}) {
        auto *item = new QWidget;
        QBoxLayout *il = row(item, 6);
        il->addWidget(new ResultSquare(r), 0, Qt::AlignVCenter);
        il->addWidget(label(resultLabel(r), [] { return std::cref(Hub::body(12, Hub::textDim(), 500)); }));
        item->setFixedSize(item->sizeHint());
        flow->addWidget(item);
    }
    l->addWidget(legend);
    l->addSpacing(6);
    l->addWidget(label(L10n::tr("Estrelas incluem 10 de bônus por vitória em guerra encerrada. Toque num clã para ver os "
                                "jogadores dele.",
                                "Stars include a 10-star bonus per win in an ended war. Tap a clan to see its players.",
                                "Las estrellas incluyen 10 de bonificación por victoria en guerra terminada. Toca un "
                                "clan para ver sus jugadores."),
                       [] { return std::cref(Hub::body(11, Hub::textDim())); }, 0));
}

} // namespace clan_war_league_screen
