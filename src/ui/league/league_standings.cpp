/*
 * Draws the standings table of a clan war league group, its legend, and the summary card of the
 * user's own clan. For the table, each standing is turned into a StandingFace of ready texts and
 * numbers, stored in a state shared with the row's painter and tap handler, and painted from
 * there. New standings go through updateFrom, which refills the rows if the arrangement is the
 * same and otherwise returns false so that the caller builds another card. The summary card has no
 * such update: its static key tells whether what it would show has changed. Table and card take
 * their positions from the order of the standings list.
 */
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
#include "ui/design/ui_events.h"
#include "ui/league/league_parts.h"
#include "ui/league/league_texts.h"
#include "ui/league/league_views.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/text_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace clan_war_league_screen {

// What one table row shows; the row repaints when it changes.
struct StandingFace {
    // The texts are formatted once in standingFace, so painting does no formatting. The tag isn't
    // drawn: it tells the tap handler which clan the row holds.
    QString tag, rank, name, points, destr, badge;
    QList<std::optional<CwlResult>> results;
    qint64 level = 0;
    // The clan's part of the highest points in the group, from 0 to 1. It sets the filled length
    // of the bar under the points.
    qreal share = 0;
    bool own = false;
    // 0: no zone, 1: promotion, 2: relegation.
    int zone = 0;
    // setRow skips a row whose face compares equal. Anything new that paintStanding draws from the
    // standing needs a field here, or a change in it alone would leave the old picture on screen.
    bool operator==(const StandingFace &) const = default;
};

namespace {

QString starsText(qint64 n)
{
    return QString::number(n) + QStringLiteral("★");
}

// Shared by the summary card and the line in the table, so both name the zone alike.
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
        // The 6 extra pixels are the 3 above and 3 below that paintEvent takes off again, which
        // leaves one full line of text.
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
        // Includes 8 pixels of air on either side of the label, between it and the dashes.
        const qreal textW = fm.horizontalAdvance(m_text) + 16;
        // In a narrow widget the label can be wider than the box. The zero floor then leaves the
        // label alone, without dashes.
        const qreal half = std::max<qreal>(0, (box.width() - textW) / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        // Fills a stretch with dashes 4 pixels wide, about one per 8 pixels, spread so that the
        // last one ends exactly at the end of the stretch. For a width of 100, n is 12 and the
        // step 96 / 11, about 8.73, so the last dash covers 96 to 100. Under 8 pixels nothing is
        // drawn, and a single dash gets step 0 to avoid dividing by zero.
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

// Starts at 0, so an empty list or one without stars gives 0, which standingFace treats as no
// share.
qint64 topPoints(const QList<CwlStanding> &standings)
{
    qint64 top = 0;
    for (const CwlStanding &s : standings)
        top = std::max(top, s.points);
    return top;
}

// The own tag must already be normalized, as it is compared as it stands. The index is the place
// in the list, not the rank, and the zone is worked out from it.
StandingFace standingFace(const CwlStanding &s, qint64 top, const QString &own, const TableZones &zones, int index,
                          int count)
{
    StandingFace f;
    f.tag = s.clan.tag;
    f.rank = QString::number(s.rank);
    f.name = s.clan.name;
    f.points = QString::number(s.points);
    f.destr = pct(s.destruction);
    f.badge = s.clan.badge.value_or(QString());
    f.results = s.results;
    f.level = s.clan.clanLevel;
    // 45 points against a top of 60 give 0.75. The test on top avoids a division by zero before
    // any clan has points.
    f.share = top > 0 ? std::clamp(qreal(s.points) / qreal(top), 0.0, 1.0) : 0.0;
    f.own = s.clan.tag == own;
    // With 8 clans, 1 going up and 2 going down, index 0 gets zone 1, indexes 6 and 7 get zone 2
    // and the rest 0. The limits must stay the same as in TableZones::colorOf and in the placing
    // of the zone lines.
    if (zones.apply)
        f.zone = index < zones.promotion ? 1 : index >= count - zones.relegation ? 2 : 0;
    return f;
}

std::optional<QColor> zoneColor(int zone)
{
    if (zone == 1)
        return Hub::good();
    if (zone == 2)
        return Hub::bad();
    return std::nullopt;
}

// The rank square, the badge, the name over the result squares, the points block and the chevron.
void paintStanding(QPainter &p, const QRectF &r, const StandingFace &f, const PictureSlot &badge, bool wide)
{
    const bool own = f.own;
    const std::optional<QColor> zone = zoneColor(f.zone);
    const int blockW = StandingsCard::pointsBlockWidth(wide);
    if (own)
        p.fillRect(r, tinted(Hub::accent(), 0.12));
    const qreal cy = r.center().y();
    // Rank.
    const QRectF rankBox(r.left() + 12, cy - 13, 26, 26);
    // Half a pixel inwards puts the one-pixel outline on whole pixels, so it stays sharp and
    // inside the box.
    const QRectF b = rankBox.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(zone ? tinted(*zone, 0.6) : Hub::outline(), 1));
    p.setBrush(zone ? tinted(*zone, 0.18) : Hub::surfaceHi());
    p.drawRoundedRect(b, 7, 7);
    const TextStyle &rs = Hub::title(12, own ? Hub::accent() : Hub::text());
    p.setFont(rs.font);
    p.setPen(rs.color);
    p.drawText(rankBox, Qt::AlignCenter, f.rank);
    // Badge.
    paintBadge(p, QRectF(rankBox.right() + 10, cy - 17, 34, 34), badge, f.level);
    // Chevron and points block from the right.
    const QRectF arrow(r.right() - 12 - OpenArrow::kSize, cy - OpenArrow::kSize / 2.0, OpenArrow::kSize,
                       OpenArrow::kSize);
    icons::paint(p, arrow, QStringLiteral("chevron_right_rounded"), Hub::textDim(), OpenArrow::kSize);
    // The wide block holds the numbers in one line over the bar. The narrow one is taller because
    // the destruction goes on a line of its own under the bar.
    const int blockH = wide ? 26 : 38;
    const QRectF block(arrow.left() - 4 - blockW, cy - blockH / 2.0, blockW, blockH);
    const TextStyle &num = Hub::title(14, Hub::text());
    const QFontMetricsF fm(num.font);
    const TextStyle &small = Hub::body(wide ? 11 : 10, Hub::textDim());
    const QFontMetricsF fs(small.font);
    // The right edge still free in the top line. The line is laid from right to left: the
    // destruction if wide, the star, then the points, each moving this edge by its own width and a
    // gap.
    qreal right = block.right();
    const qreal y0 = block.top();
    if (wide) {
        const qreal dw = fs.horizontalAdvance(f.destr);
        p.setFont(small.font);
        p.setPen(small.color);
        p.drawText(QRectF(right - dw, y0, dw + 1, fm.height()), Qt::AlignRight | Qt::AlignVCenter, f.destr);
        right -= dw + 6;
    }
    icons::paint(p, QRectF(right - 14, y0 + (fm.height() - 14) / 2, 14, 14), QStringLiteral("star_rounded"),
                 Hub::accent(), 14);
    right -= 16;
    const qreal pw = fm.horizontalAdvance(f.points);
    p.setFont(num.font);
    p.setPen(num.color);
    p.drawText(QRectF(right - pw, y0, pw + 1, fm.height()), Qt::AlignRight | Qt::AlignVCenter, f.points);
    const qreal barY = y0 + fm.height() + 1;
    p.setPen(Qt::NoPen);
    p.setBrush(Hub::surfaceHi());
    p.drawRoundedRect(QRectF(block.left(), barY, block.width(), 4), 2, 2);
    // The track under it is drawn in any case, so a clan without points shows an empty bar.
    if (f.share > 0) {
        p.setBrush(own ? Hub::accent() : tinted(Hub::info(), 0.8));
        p.drawRoundedRect(QRectF(block.left(), barY, block.width() * f.share, 4), 2, 2);
    }
    if (!wide) {
        p.setFont(small.font);
        p.setPen(small.color);
        p.drawText(QRectF(block.left(), barY + 5, block.width(), fs.height()), Qt::AlignRight | Qt::AlignTop, f.destr);
    }
    // The name over the result squares.
    const qreal left = rankBox.right() + 10 + 34 + 12;
    // What is left between the badge and the points block. In a very narrow row this would turn
    // negative, so it stops at 0 and no result squares are drawn.
    const qreal room = std::max<qreal>(0, block.left() - 8 - left);
    const TextStyle &ns = Hub::title(13, own ? Hub::accent() : Hub::text());
    const qreal nameH = QFontMetricsF(ns.font).height();
    // Centres the name, the gap of 4 and the squares as one group on the middle of the row.
    const qreal top = cy - (nameH + 4 + ResultSquare::kSize) / 2;
    drawText(p, QRectF(left, top, room, nameH), f.name, ns);
    qreal x = left;
    for (const auto &res : f.results) {
        // Only whole squares are drawn. The first that would pass the room ends the loop, so the
        // later rounds are the ones left out.
        if (x + ResultSquare::kSize > left + room)
            break;
        paintResultSquare(p, QRectF(x, top + nameH + 4, ResultSquare::kSize, ResultSquare::kSize), res);
        x += ResultSquare::kSize + 3;
    }
}

// The legend of the result squares, flowing onto more lines when narrow.
class Legend : public QWidget {
public:
    Legend()
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // sizePolicy() returns a copy, so the height-for-width flag takes effect only once the
        // policy is set again.
        QSizePolicy sp = sizePolicy();
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
        setObjectName(QStringLiteral("standings-legend"));
        // The painter reads its colours afresh, so a repaint is enough after a palette change.
        // With this widget as the context, the connection ends when the widget is destroyed.
        QObject::connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    }
    bool hasHeightForWidth() const override { return true; }
    // Measures with the same pass that paints, only without a painter, so the height and the drawn
    // lines agree.
    int heightForWidth(int w) const override { return int(std::ceil(layoutAt(w, nullptr))); }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        layoutAt(width(), &p);
    }

private:
    static const TextStyle &style() { return Hub::body(12, Hub::textDim(), 500); }
    // Flows the items over lines of width w and returns the height used. With a null painter it
    // only measures. Any change to the spacing belongs here, where both uses get it.
    qreal layoutAt(int w, QPainter *p) const
    {
        const TextStyle &st = style();
        const QFontMetricsF fm(st.font);
        const qreal lineH = std::max<qreal>(fm.height(), ResultSquare::kSize);
        qreal x = 0, y = 0;
        for (CwlResult r : {CwlResult::win, CwlResult::loss, CwlResult::draw, CwlResult::live, CwlResult::pending}) {
            const QString text = resultLabel(r);
            const qreal itemW = ResultSquare::kSize + 6 + fm.horizontalAdvance(text);
            // With a width of 200 and items 90 wide, the second starts at 102 and ends at 192, so
            // it fits; the third would start at 204 and wraps. The test on x keeps an item wider
            // than the whole line from leaving an empty line before it.
            if (x > 0 && x + itemW > w) {
                x = 0;
                y += lineH + 6;
            }
            if (p) {
                paintResultSquare(*p, QRectF(x, y + (lineH - ResultSquare::kSize) / 2, ResultSquare::kSize,
                                             ResultSquare::kSize),
                                  r);
                p->setFont(st.font);
                p->setPen(st.color);
                p->drawText(QRectF(x + ResultSquare::kSize + 6, y, itemW, lineH), Qt::AlignLeft | Qt::AlignVCenter,
                            text);
            }
            x += itemW + 12;
        }
        return y + lineH;
    }
};

} // namespace

// For 8 clans with 1 up and 2 down: index 0 is good, 1 to 5 have no colour, 6 and 7 are bad. The
// index must be below count, as anything past the middle counts as relegation.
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
    // Both numbers must be known. A present 0 is accepted and simply marks no row on that side.
    if (!league || !league->promotion || !league->relegation)
        return z;
    z.promotion = *league->promotion;
    z.relegation = *league->relegation;
    // Strictly less, so the zones can't overlap and at least one clan stays between them. 2 up and
    // 2 down apply to 8 clans (4 < 8) but not to 4.
    z.apply = z.promotion + z.relegation < count;
    return z;
}

// Turns the zone found by cwlZoneOf into a colour, a label and a sentence on the distance in
// stars. It gives nothing when cwlZoneOf finds no zone, and the card then leaves the caption out.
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
        // The middle zone leaves the switch, as its text depends on which distances are known.
        break;
    }
    // A missing distance shows as 0★. With 5 stars behind promotion and 12 above relegation the
    // detail reads "5★ to go up · 12★ clear of relegation"; without the second number it ends
    // after the first part.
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

// Joins what the card would show for this clan into one string, so two equal keys mean the card
// can stay. A value added to the constructor has to be added here too, or its changes wouldn't
// reach the screen.
QString HeroCard::key(const CwlData &data, const QString &tag, const QList<CwlStanding> &standings,
                     const QString &leagueName, const QString &leagueIconUrl, const CwlLeague *league)
{
    const QString own = cwl_analyzer::normalizeTag(tag);
    QStringList parts{leagueName, leagueIconUrl};
    for (int i = 0; i < standings.size(); ++i) {
        const CwlStanding &s = standings[i];
        if (s.clan.tag != own)
            continue;
        parts << QString::number(s.rank) << QString::number(standings.size()) << QString::number(s.points)
              << pct(s.destruction) << QStringLiteral("%1-%2-%3").arg(s.wins).arg(s.draws).arg(s.losses);
        // The colour is part of the key, so a zone colour that differs under another palette also
        // changes it.
        if (const std::optional<HeroZone> z = zone(league, standings, i))
            parts << z->color.name() << z->label << z->detail;
        // The separator is a control character not expected in the texts. Without it, neighbours
        // such as "1" and "12" would join to the same string as "11" and "2".
        return parts.join(QChar(0x1f));
    }
    // The clan isn't in the standings, so the card shows the round line instead. That line is
    // given the present time, so the key may change without new data.
    parts << cwlRoundLine(data, own, QDateTime::currentDateTime());
    return parts.join(QChar(0x1f));
}

HeroCard::HeroCard(const CwlData &data, const QString &tag, const QList<CwlStanding> &standings,
                   const QString &leagueName, const QString &leagueIconUrl, const CwlLeague *league,
                   AnimationController *fold, std::function<void()> onUnfold, QWidget *parent)
    : QWidget(parent)
{
    const QString own = cwl_analyzer::normalizeTag(tag);
    // Stays -1 when the clan isn't in the standings. The list is read by this index only behind
    // m_own.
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
        // The standing belongs to the caller's list. The getters therefore hold copies of the
        // finished texts rather than a reference to it.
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
        // Without an address the icon is left out, and the rank takes the whole row.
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

    // Without a fold animation there is nothing to unfold, so the card gets an empty callback
    // whatever the caller passed.
    auto *cardWidget = new FoldingBandCard(fold, body, compact, fold ? std::move(onUnfold) : std::function<void()>{});
    row(this)->addWidget(cardWidget);
}

// Owned jointly by m_rowStates and the two callbacks of the row. setRow writes into it and the
// next paint or tap reads the new values, with no need to replace the callbacks.
struct StandingsCard::RowState {
    StandingFace face;
    PictureSlot badge;
};

StandingsCard::StandingsCard(const QList<CwlStanding> &standings, const QString &tag, const CwlLeague *league,
                             bool wide, std::function<void(const QString &)> onClan, QWidget *parent)
    : QWidget(parent), m_wide(wide)
{
    const QString own = cwl_analyzer::normalizeTag(tag);
    QVBoxLayout *l = column(this, 0);
    l->addWidget(new Section(L10n::tr("Classificação", "Standings", "Clasificación")));
    l->addSpacing(10);
    const int n = int(standings.size());
    // Kept for updateFrom, which compares the zones of the new standings with those the lines were
    // placed for.
    m_zones = tableZones(league, n);
    const TableZones &zones = m_zones;
    const qint64 top = topPoints(standings);

    auto *table = new QWidget;
    QVBoxLayout *t = column(table, 0);
    t->setContentsMargins(0, 6, 0, 6);
    for (int i = 0; i < n; ++i) {
        // Goes in before the first clan that would go down: with 8 clans and 2 going down, before
        // index 6. With a relegation of 0 the index never gets to n, so there is no line.
        if (zones.apply && i == n - zones.relegation) {
            t->addWidget(new ZoneLine(Hub::bad(), relegationLabel()));
            ++m_zoneLines;
        }
        auto state = std::make_shared<RowState>();
        const bool rowWide = wide;
        // The row reads its clan when tapped: an update may have put another clan in its place.
        auto *rowPress = new PaintedTap(
            QSize(320, 56),
            [state, rowWide](QPainter &p, const QRectF &r) { paintStanding(p, r, state->face, state->badge, rowWide); },
            [onClan, state] {
                if (onClan)
                    onClan(state->face.tag);
            },
            QString(), 8, nullptr, PaintedTap::Press::ink);
        // The row and its state must be in their lists before setRow, which finds both by index.
        m_rows.append(rowPress);
        m_rowStates.append(state);
        setRow(i, standingFace(standings[i], top, own, zones, i, n));
        t->addWidget(rowPress);
        // Goes in after the last clan that would go up, so with 2 going up, after index 1. With a
        // promotion of 0 this asks for index -1 and no line is added.
        if (zones.apply && i == zones.promotion - 1) {
            t->addWidget(new ZoneLine(Hub::good(), promotionLabel()));
            ++m_zoneLines;
        }
    }
    l->addWidget(card(table, QMargins(0, 0, 0, 0), 18));

    l->addSpacing(10);
    l->addWidget(new Legend);
    l->addSpacing(6);
    l->addWidget(label(L10n::tr("Estrelas incluem 10 de bônus por vitória em guerra encerrada. Toque num clã para ver os "
                                "jogadores dele.",
                                "Stars include a 10-star bonus per win in an ended war. Tap a clan to see its players.",
                                "Las estrellas incluyen 10 de bonificación por victoria en guerra terminada. Toca un "
                                "clan para ver sus jugadores."),
                       [] { return std::cref(Hub::body(11, Hub::textDim())); }, 0));
}

// Returns false with nothing changed when the card can't take the new standings, because the
// checks all come before the first setRow. The zone lines are widgets between the rows and aren't
// moved here, so another number of clans or other zones need a new card. The tap callback stays
// the one given to the constructor.
bool StandingsCard::updateFrom(const QList<CwlStanding> &standings, const QString &tag, const CwlLeague *league, bool wide)
{
    const int n = int(standings.size());
    const TableZones zones = tableZones(league, n);
    // When neither the old nor the new zones apply, their numbers don't matter: there are no lines
    // in either case.
    const bool sameZones = zones.apply == m_zones.apply &&
                           (!zones.apply || (zones.promotion == m_zones.promotion && zones.relegation == m_zones.relegation));
    if (wide != m_wide || n != m_rows.size() || !sameZones)
        return false;
    const QString own = cwl_analyzer::normalizeTag(tag);
    // The shares depend on the leader, so more stars for the first clan can change the bars, and
    // thus repaint rows, of clans whose own points are the same.
    const qint64 top = topPoints(standings);
    for (int i = 0; i < n; ++i)
        setRow(i, standingFace(standings[i], top, own, zones, i, n));
    return true;
}

void StandingsCard::setRow(int index, const StandingFace &face)
{
    RowState &state = *m_rowStates[index];
    PaintedTap *row = m_rows[index];
    // A row gets its object name at its first filling, so an empty name marks one just made. Such
    // a row is filled even if its face happens to equal the default one.
    const bool fresh = row->objectName().isEmpty();
    if (!fresh && state.face == face)
        return;
    // The picture slot is made again only for another badge, so a change in points or results
    // leaves the present one in use.
    if (fresh || state.face.badge != face.badge)
        state.badge = PictureSlot(row, face.badge, QSizeF(34, 34));
    state.face = face;
    row->setObjectName(QStringLiteral("standing-") + face.tag);
    row->setAccessibleName(face.rank + QStringLiteral(". ") + face.name);
    // Only schedules the painting, which then reads the face and badge stored above.
    row->update();
}

} // namespace clan_war_league_screen
