/*
 * Builds the league's player list: a strip of clan chips, up to three spotlight cards, and a table
 * of painted rows with sortable headers and a show-all button. The PlayersPanel constructor
 * settles the clan filter, gathers that clan's players, sorts a copy for the table and picks the
 * spotlights from the unsorted list. Taps leave through the callbacks and the panel never
 * refilters itself. When new data arrives, updateFrom first compares the panel's shape with what
 * is built and either refreshes cards and rows in place or returns false with nothing touched.
 * Cards share a SpotFace with the panel, so changing it changes what is painted.
 */
#include "ui/league/league_players.h"

#include "core/l10n.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/text_style.h"
#include "ui/design/ui_events.h"
#include "ui/league/league_parts.h"
#include "ui/league/league_texts.h"
#include "ui/league/league_views.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/tap_surface.h"
#include "ui/widgets/text_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace clan_war_league_screen {

// What a spotlight card shows.
struct SpotFace {
    // The comparison below covers all five texts, so updateFrom can leave a card alone when
    // nothing it paints has changed.
    QString icon, caption, name, clan, value;
    bool operator==(const SpotFace &) const = default;
};

namespace {

QString whole(double v)
{
    return pct(v);
}

// Average stars given up per defence, or a dash when there were none, which also keeps the
// division from zero. Rounding comes before formatting so that halves go up: 5 stars in 4 defences
// is 1.25, times 10 is 12.5, rounded 13, shown as 1.3.
QString avgDefense(const CwlPlayer &p)
{
    if (p.defenses <= 0)
        return QStringLiteral("-");
    return QString::number(std::round(double(p.defenseStars) / double(p.defenses) * 10) / 10, 'f', 1);
}

// One table column: width, header, the sort it chooses.
struct Column {
    int width;
    QString head;
    // Empty for a column that cannot be sorted by; its header is then painted without a tap.
    std::optional<CwlPlayerSort> by;
    bool wideOnly;
};

// The order here is a contract with rowValues, which fills its list in the same sequence: seven
// entries when wide, the last four when not. A column added, moved or dropped here needs the same
// change there, or figures land under the wrong header.
QList<Column> columns(bool wide)
{
    QList<Column> all = {
        {40, L10n::tr("CV", "TH", "CA"), std::nullopt, true},
        {52, L10n::tr("Média", "Avg", "Media"), std::nullopt, true},
        {40, QStringLiteral("3★"), std::nullopt, true},
        {36, QStringLiteral("★"), CwlPlayerSort::stars, false},
        {52, QStringLiteral("Destr."), CwlPlayerSort::destruction, false},
        {46, L10n::tr("Atq.", "Atk.", "Ata."), CwlPlayerSort::attacks, false},
        {42, QStringLiteral("Def."), CwlPlayerSort::defense, false},
    };
    // Narrow keeps 36 + 52 + 46 + 42 = 176 px of columns; wide adds 40 + 52 + 40 for 308 px. What
    // the narrow table loses is told by detailLine instead.
    QList<Column> out;
    for (const Column &c : all) {
        if (wide || !c.wideOnly)
            out.append(c);
    }
    return out;
}

QStringList rowValues(const CwlPlayer &p, bool wide)
{
    // Wars, not attacks, decide between figures and dashes: a player lined up in 2 wars who has
    // not attacked shows 0 stars and "0/2", while one with no war shows dashes.
    const bool played = p.wars > 0;
    const QString dash = QStringLiteral("-");
    QStringList v;
    if (wide) {
        v << (p.townHallLevel >= 1 ? QString::number(p.townHallLevel) : dash);
        // This tests attacks rather than wars because the average divides by them, and a player
        // may have wars without an attack.
        v << (p.attacks > 0 ? whole(p.destruction / double(p.attacks)) : dash);
        v << (played ? QString::number(p.threeStars) : dash);
    }
    v << (played ? QString::number(p.stars) : dash);
    v << (played ? whole(p.destruction) : dash);
    v << (played ? QStringLiteral("%1/%2").arg(p.attacks).arg(p.wars) : dash);
    v << avgDefense(p);
    return v;
}

// The second line under the name. In a narrow table it carries the town hall, average and triples
// that have no column there; in a wide one at most the clan remains. With a single clan shown and
// a wide table it is empty, which makes the row lower.
QString detailLine(const CwlPlayer &p, bool showClan, bool wide)
{
    QStringList items;
    if (!wide && p.townHallLevel > 0)
        items << L10n::tr("CV", "TH", "CA") + QLatin1Char(' ') + QString::number(p.townHallLevel);
    if (showClan && !p.clanName.isEmpty())
        items << p.clanName;
    if (!wide && p.attacks != 0)
        items << L10n::tr("média", "avg", "media") + QLatin1Char(' ') + whole(p.destruction / double(p.attacks));
    if (!wide && p.threeStars > 0)
        items << QStringLiteral("3★ ×") + QString::number(p.threeStars);
    return items.join(QStringLiteral(" · "));
}

// The painted table row.
class PlayerRow : public TapSurface {
public:
    // The columns and the stripe are fixed for the row's life. That holds because updateFrom
    // refuses a change of width mode, and because a row keeps its position in the table while the
    // players move through it.
    PlayerRow(int rank, const CwlPlayer &p, bool showClan, bool wide, bool odd, std::function<void()> onTap)
        : TapSurface(std::move(onTap), 6, Feedback::none, nullptr), m_cols(columns(wide)), m_odd(odd)
    {
        setSelectionClick(true);
        // Colours are read from Hub at paint time, so a palette change needs just a repaint. With
        // this row as the context object, the connection ends when the row is destroyed.
        connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setPlayer(rank, p, showClan, wide);
    }
    // Follows the fixed height that setPlayer chooses, so the layout sees the change between 40
    // and 52.
    QSize sizeHint() const override { return {320, height()}; }
    // Another player, or the same one's new figures, in this row: repainted when anything shown changed.
    void setPlayer(int rank, const CwlPlayer &p, bool showClan, bool wide)
    {
        // The texts are made first and compared with those on screen, so a change in a figure that
        // this row does not show costs no repaint.
        const QString rankText = QString::number(rank);
        const QString detail = detailLine(p, showClan, wide);
        const QStringList values = rowValues(p, wide);
        if (m_set && rankText == m_rank && p.name == m_name && detail == m_detail && values == m_values &&
            p.linedUpNow == m_mark)
            return;
        m_set = true;
        m_rank = rankText;
        m_name = p.name;
        m_detail = detail;
        m_values = values;
        m_mark = p.linedUpNow;
        // Without a detail line the row needs room for the name alone. The height may change on an
        // update, as when a player's first triple gives him a line in the narrow table.
        setFixedHeight(m_detail.isEmpty() ? 40 : 52);
        setToolTip(m_mark ? L10n::tr("Escalado agora", "Lined up now", "Alineado ahora") : QString());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        if (m_odd)
            p.fillRect(r, tinted(Hub::surfaceHi(), 0.35));
        const TextStyle &cap = Hub::caption(Hub::textDim());
        const TextStyle &name = Hub::title(13, Hub::text());
        const TextStyle &val = Hub::body(12, Hub::text(), 600);
        const TextStyle &bold = Hub::body(12, Hub::text(), 800);
        const TextStyle &small = Hub::body(11, Hub::textDim());
        // Layout runs from the right edge inwards: 8 px margin, 18 px chevron, the columns, and
        // the name takes what is left. In a narrow row of 320 px that is 320 - 8 - 18 - 176 = 118,
        // less the 38 px on the left and a 4 px gap, so 76 px for the name.
        qreal right = r.right() - 8;
        icons::paint(p, QRectF(right - 18, r.center().y() - 9, 18, 18), QStringLiteral("chevron_right_rounded"),
                     Hub::textDim(), 18);
        right -= 18;
        // Going from the last column to the first lets each cell end where the one after it began,
        // so the name's width falls out of the loop. The 4 px taken off each cell keep
        // neighbouring figures apart.
        for (int i = int(m_cols.size()) - 1; i >= 0; --i) {
            const int w = m_cols[i].width;
            // Comparing an empty optional with a value gives false, so columns without a sort fall
            // to the ordinary style.
            const TextStyle &st = m_cols[i].by == CwlPlayerSort::stars ? bold : val;
            p.setFont(st.font);
            p.setPen(st.color);
            p.drawText(QRectF(right - w, 0, w - 4, r.height()), Qt::AlignRight | Qt::AlignVCenter, m_values.value(i));
            right -= w;
        }
        p.setFont(cap.font);
        p.setPen(cap.color);
        p.drawText(QRectF(8, 0, 22, r.height()), Qt::AlignCenter, m_rank);
        // Must equal the header's 8 px margin plus its 30 px spacing, so that the names start
        // under their heading.
        const qreal left = 38;
        const qreal room = std::max<qreal>(0, right - left - 4);
        const QFontMetricsF fn(name.font);
        const qreal nameTop = m_detail.isEmpty() ? (r.height() - fn.height()) / 2 : 8;
        // The mark needs 14 px and a 4 px gap. They are taken from the name before it is elided,
        // so a long name is shortened and the mark still fits behind it.
        const qreal markRoom = m_mark ? 18 : 0;
        const QString shown = fn.elidedText(m_name, Qt::ElideRight, std::max<qreal>(0, room - markRoom));
        p.setFont(name.font);
        p.setPen(name.color);
        p.drawText(QRectF(left, nameTop, room, fn.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        if (m_mark) {
            // Measured on the elided text, not the full name, so the mark sits right behind what
            // is really drawn.
            const qreal x = left + fn.horizontalAdvance(shown) + 4;
            icons::paint(p, QRectF(x, nameTop + (fn.height() - 14) / 2, 14, 14), QStringLiteral("check_circle_rounded"),
                         Hub::good(), 14);
        }
        if (!m_detail.isEmpty()) {
            const QFontMetricsF fs(small.font);
            p.setFont(small.font);
            p.setPen(small.color);
            p.drawText(QRectF(left, nameTop + fn.height() + 2, room, fs.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       fs.elidedText(m_detail, Qt::ElideRight, room));
        }
    }

private:
    QString m_rank, m_name, m_detail;
    QStringList m_values;
    QList<Column> m_cols;
    bool m_odd, m_mark = false;
    bool m_set = false;
};

// The returned painter holds the heading by value, because it is called long after the Column it
// came from is gone. Styles are looked up inside it so that each paint uses the present palette.
std::function<void(QPainter &, const QRectF &)> headerPaint(const Column &c, bool current)
{
    const QString head = c.head;
    return [head, current](QPainter &p, const QRectF &r) {
        const TextStyle &st = Hub::caption(current ? Hub::accent() : Hub::textDim());
        const QFontMetricsF fm(st.font);
        qreal right = r.right();
        if (current) {
            icons::paint(p, QRectF(right - 16, r.center().y() - 8, 16, 16), QStringLiteral("arrow_drop_down_rounded"),
                         Hub::accent(), 16);
            // The sorted column gives 16 px to its arrow, so its heading is elided sooner: in the
            // 36 px stars column 20 px stay for text.
            right -= 16;
        }
        p.setFont(st.font);
        p.setPen(st.color);
        p.drawText(QRectF(r.left(), 0, right - r.left(), r.height()), Qt::AlignRight | Qt::AlignVCenter,
                   fm.elidedText(head, Qt::ElideRight, right - r.left()));
    };
}

// A filter chip: the clan's badge (none for all clans) and its name, filled in the accent when
// selected, bordered in it for the own clan.
class ClanChip : public TapSurface {
public:
    static constexpr int kMaxText = 140;

    // An optional without a value means no badge and no room for one; a present but empty string
    // still reserves the badge's place.
    ClanChip(const QString &text, const std::optional<QString> &badge, bool selected, bool own,
             std::function<void()> onTap)
        : TapSurface(std::move(onTap), 18, Feedback::none, nullptr), m_text(text), m_hasBadge(badge.has_value()),
          m_selected(selected), m_own(own)
    {
        setSelectionClick(true);
        connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
        // Text is capped at kMaxText, and the extra pixel makes up for fractional widths. The
        // width then adds 14 px on each side, or 6 + 26 + 8 = 40 px on the left with a badge, so a
        // long clan name gives at most 40 + 140 + 14 = 194 px.
        const qreal textW = std::min<qreal>(kMaxText, QFontMetricsF(style().font).horizontalAdvance(text) + 1);
        setFixedSize(int(std::ceil((m_hasBadge ? 6 + 26 + 8 : 14) + textW + 14)), 36);
        if (m_hasBadge)
            m_badge = PictureSlot(this, *badge, QSizeF(26, 26));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the centre of the 1 px border in the middle of a pixel, so it
        // stays sharp and inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Selection wins over ownership: the own clan's softer accent border shows just while
        // another chip is selected.
        p.setPen(QPen(m_selected ? Hub::accent() : m_own ? tinted(Hub::accent(), 0.6) : Hub::outline(), 1));
        p.setBrush(m_selected ? Hub::accent() : Hub::surface());
        p.drawRoundedRect(box, 18, 18);
        // These offsets repeat the constructor's width sum; changing one without the other clips
        // the name or leaves a gap.
        qreal x = 14;
        if (m_hasBadge) {
            paintBadge(p, QRectF(6, (height() - 26) / 2.0, 26, 26), m_badge, 0);
            x = 6 + 26 + 8;
        }
        drawText(p, QRectF(x, 0, width() - x - 14, height()), m_text, style());
    }

private:
    // Used both for measuring in the constructor and for painting, so the chip's width fits the
    // font that is drawn.
    const TextStyle &style() const { return Hub::title(12, m_selected ? Hub::onAccent() : Hub::text()); }
    QString m_text;
    bool m_hasBadge;
    bool m_selected;
    bool m_own;
    PictureSlot m_badge;
};

// Turns a spotlight into plain texts. The clan stays empty when one clan is shown, and that
// emptiness is what tells spotCard to lay out the card without a clan line.
SpotFace spotFace(const Spotlight &s, bool showClan)
{
    SpotFace f;
    switch (s.kind) {
    case SpotKind::stars:
        f.icon = QStringLiteral("star_rounded");
        break;
    case SpotKind::average:
        f.icon = QStringLiteral("whatshot_rounded");
        break;
    case SpotKind::threeStars:
        f.icon = QStringLiteral("military_tech_rounded");
        break;
    }
    f.caption = spotCaption(s.kind);
    f.name = s.player.name;
    f.clan = showClan ? s.player.clanName : QString();
    f.value = s.value;
    return f;
}

// The painter keeps its share of the face and reads it anew on each paint. The panel holds the
// same object, so updateFrom can overwrite it and call update() without building another card.
QWidget *spotCard(std::shared_ptr<SpotFace> face)
{
    QWidget *c = paintedStrip(92, [face](QPainter &p, const QRectF &r) {
        const SpotFace &f = *face;
        const QRectF frame = r.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(Hub::outline(), 1));
        p.setBrush(Hub::card().color);
        p.drawRoundedRect(frame, 16, 16);
        // Computed at each paint because the card's width follows the strip and the value's width
        // follows its text.
        const SpotGeometry g = spotGeometry(r, !f.clan.isEmpty(), f.value);
        p.setPen(Qt::NoPen);
        p.setBrush(tinted(Hub::accent(), 0.15));
        p.drawEllipse(g.disc);
        icons::paint(p, g.disc, f.icon, Hub::accent(), 20);
        drawText(p, g.caption, f.caption, spotCaptionStyle());
        drawText(p, g.name, f.name, spotNameStyle());
        if (!f.clan.isEmpty())
            drawText(p, g.clan, f.clan, spotClanStyle());
        drawText(p, g.value, f.value, spotValueStyle(), Qt::AlignRight | Qt::AlignVCenter);
    });
    c->setObjectName(QStringLiteral("spot-card"));
    c->setAccessibleName(face->caption + QStringLiteral(": ") + face->name + QStringLiteral(" ") + face->value);
    return c;
}

// The clans of the filter strip, as one text.
QString chipKey(const CwlData &data)
{
    // Tag, name and badge all count, since a change in any of them calls for other chips. The
    // separator keeps the borders between texts: "ab" with "c" and "a" with "bc" would otherwise
    // give the same key.
    QStringList parts;
    for (const CwlGroupClan &c : data.group().clans)
        parts << c.tag << c.name << c.badge.value_or(QString());
    return parts.join(QChar(0x1f));
}

// Just the kinds, in order: updateFrom can refill a card with another player, but cannot add,
// remove or re-icon one this way.
QList<SpotKind> kindsOf(const QList<Spotlight> &spots)
{
    QList<SpotKind> out;
    for (const Spotlight &s : spots)
        out.append(s.kind);
    return out;
}

// Equal widths in one row from kSpotRowFrom; narrower, 200-px cards in a sideways strip.
class SpotStrip : public QWidget {
public:
    explicit SpotStrip(QList<QWidget *> cards) : m_cards(std::move(cards))
    {
        m_scroll = clear_scroll::area(this);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Not resizable means that the scroll area leaves the content's size alone; resizeEvent
        // sets it by hand.
        m_scroll->setWidgetResizable(false);
        m_content = new QWidget;
        // As children of the content, the cards are moved and destroyed with it; m_cards just
        // points to them for the layout.
        for (QWidget *c : m_cards)
            c->setParent(m_content);
        clear_scroll::setContent(m_scroll, m_content);
        m_scroll->setWidgetResizable(false);
        setFixedHeight(92);
    }
    bool isRow() const { return width() >= PlayersPanel::kSpotRowFrom; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        m_scroll->setGeometry(rect());
        const int n = int(m_cards.size());
        const bool inRow = isRow();
        // In a row the cards share the width less the 10 px gaps: three cards in 640 px get (640 -
        // 20) / 3 = 206 px, with the 2 px remainder left at the right. In the strip the same three
        // take 3 * 200 + 2 * 10 = 620 px and scroll. The max guards the division when there are no
        // cards.
        const int cw = inRow ? (width() - (n - 1) * 10) / std::max(1, n) : 200;
        m_content->resize(inRow ? width() : n * 200 + (n - 1) * 10, 92);
        for (int i = 0; i < n; ++i)
            m_cards[i]->setGeometry(i * (cw + 10), 0, cw, 92);
    }

private:
    QList<QWidget *> m_cards;
    QScrollArea *m_scroll;
    QWidget *m_content;
};

} // namespace

QString spotCaption(SpotKind kind)
{
    switch (kind) {
    // Stars leaves the switch for the return at the end, which also gives the function a result
    // for a value outside the enum.
    case SpotKind::stars:
        break;
    case SpotKind::average:
        return L10n::tr("Maior média de destruição", "Best avg. destruction", "Mayor media de destrucción");
    case SpotKind::threeStars:
        return L10n::tr("Mais 3 estrelas", "Most 3-stars", "Más 3 estrellas");
    }
    return L10n::tr("Mais estrelas", "Most stars", "Más estrellas");
}

// This and the three styles below serve spotGeometry for measuring and spotCard for drawing. Both
// must use the same ones, or the rectangles no longer fit their text.
const TextStyle &spotCaptionStyle()
{
    return Hub::caption(Hub::textDim());
}
const TextStyle &spotNameStyle()
{
    return Hub::title(13, Hub::text());
}
const TextStyle &spotClanStyle()
{
    return Hub::body(11, Hub::textDim());
}
const TextStyle &spotValueStyle()
{
    return Hub::body(18, Hub::accent(), 800);
}

//   card
//   ┌──────────────────────────────────────┐
//   │ ╭──╮  caption ───────────────────────│  the caption's line runs to the right edge
//   │ │ic│  name ──────────────   value    │  the value beside the name (and clan) lines
//   │ ╰──╯  clan ──────────────            │
//   └──────────────────────────────────────┘
SpotGeometry spotGeometry(const QRectF &card, bool withClan, const QString &value)
{
    // The disc is centred on the card, and the text block is centred beside it as a whole. With a
    // caption of 14, a name of 18, a clan line of 14 and a value of 24 px on a 92 px card: lower
    // is max(18 + 15, 24) = 33, top is 46 - (14 + 1 + 33) / 2 = 22, the name starts at 37, the
    // clan at 56 and the value at 41.5.
    SpotGeometry g;
    const QRectF inner = card.adjusted(kSpotPadX, 10, -kSpotPadX, -10);
    g.disc = QRectF(inner.left(), inner.center().y() - 19, 38, 38);
    const qreal left = g.disc.right() + kSpotGap;
    const qreal ch = QFontMetricsF(spotCaptionStyle().font).height();
    const qreal nh = QFontMetricsF(spotNameStyle().font).height();
    // The extra pixel is the gap between name and clan; it is taken off again for the clan's own
    // rectangle.
    const qreal kh = withClan ? QFontMetricsF(spotClanStyle().font).height() + 1 : 0;
    const qreal vw = QFontMetricsF(spotValueStyle().font).horizontalAdvance(value) + 1;
    const qreal vh = QFontMetricsF(spotValueStyle().font).height();
    // The lines under the caption: the name and clan beside the value, each centred on the other.
    const qreal lower = std::max(nh + kh, vh);
    const qreal top = inner.center().y() - (ch + 1 + lower) / 2;
    g.caption = QRectF(left, top, std::max<qreal>(0, inner.right() - left), ch);
    const qreal below = top + ch + 1;
    // The value gets its full width first and the name what remains, never below zero on a very
    // narrow card.
    const qreal room = std::max<qreal>(0, inner.right() - vw - kSpotGap - left);
    const qreal nameTop = below + (lower - nh - kh) / 2;
    g.name = QRectF(left, nameTop, room, nh);
    g.clan = withClan ? QRectF(left, nameTop + nh + 1, room, kh - 1) : QRectF();
    g.value = QRectF(inner.right() - vw, below + (lower - vh) / 2, vw, vh);
    return g;
}

// An explicit choice is returned as it is. Without one the own clan is preselected, but just if it
// takes part in this group; otherwise everyone is shown, rather than an empty table.
QString effectiveFilter(const CwlData &data, const QString &ownTag, const std::optional<QString> &filter)
{
    if (filter)
        return *filter;
    const CwlGroupClan *own = data.group().clan(ownTag);
    return own ? own->tag : kAllClans;
}

// Tags are compared exactly, so a filter that matches no player's clan tag gives an empty list.
QList<CwlPlayer> filteredPlayers(const CwlData &data, const QString &filter)
{
    QList<CwlPlayer> all = CwlAnalyzer::players(data);
    if (filter == kAllClans)
        return all;
    QList<CwlPlayer> out;
    for (const CwlPlayer &p : all) {
        if (p.clanTag == filter)
            out.append(p);
    }
    return out;
}

// Players without an attack are passed over, which also keeps the average from dividing by zero.
// The list comes out empty, or with stars and average, and with triples third if somebody has one.
// One player may take several cards, and on a tie the earlier one in the list stays, since the
// tests are strict.
QList<Spotlight> spotlights(const QList<CwlPlayer> &players)
{
    const CwlPlayer *most = nullptr, *best = nullptr, *triples = nullptr;
    double mostKey = 0, bestKey = 0;
    for (const CwlPlayer &p : players) {
        if (p.attacks <= 0)
            continue;
        // Stars decide and destruction breaks ties, as long as its sum stays under 100000: 20
        // stars with 650 give 2000650, ahead of 19 stars with 700 at 1900700.
        const double key = double(p.stars) * 100000 + p.destruction;
        if (!most || key > mostKey) {
            most = &p;
            mostKey = key;
        }
        const double avg = p.destruction / double(p.attacks);
        if (!best || avg > bestKey) {
            best = &p;
            bestKey = avg;
        }
        if (p.threeStars > 0 && (!triples || p.threeStars > triples->threeStars))
            triples = &p;
    }
    QList<Spotlight> out;
    if (most)
        out.append({SpotKind::stars, *most, QString::number(most->stars) + QStringLiteral("★")});
    if (best)
        out.append({SpotKind::average, *best, whole(bestKey)});
    if (triples)
        out.append({SpotKind::threeStars, *triples, QStringLiteral("×") + QString::number(triples->threeStars)});
    return out;
}

// The arguments that shape the panel are kept as members so that updateFrom can tell whether the
// widgets still fit. The tag is normalized once here and used in that form for the filter and the
// own chip.
PlayersPanel::PlayersPanel(const CwlData &data, const QString &ownTag, const std::optional<QString> &filter,
                           CwlPlayerSort sort, bool showAll, bool wide, PlayersCallbacks cb, QWidget *parent)
    : QWidget(parent), m_own(cwl_analyzer::normalizeTag(ownTag)), m_sort(sort), m_showAllOn(showAll), m_wide(wide),
      m_onPlayer(cb.onPlayer)
{
    const QString own = m_own;
    m_filter = effectiveFilter(data, own, filter);
    m_chipKey = chipKey(data);
    const bool showClan = m_filter == kAllClans;
    const QList<CwlPlayer> filtered = filteredPlayers(data, m_filter);
    // Sorting works on a copy. The spotlights are taken from the unsorted list, so choosing
    // another column cannot change who wins a tie.
    QList<CwlPlayer> sorted = filtered;
    CwlAnalyzer::sortPlayers(sorted, sort);

    QVBoxLayout *l = column(this, 0);
    m_count = label(QString::number(filtered.size()), [] { return std::cref(Hub::title(14, Hub::textDim())); });
    l->addWidget(new Section(L10n::tr("Jogadores", "Players", "Jugadores"), m_count));
    l->addSpacing(10);

    auto *strip = new QWidget;
    QBoxLayout *s = row(strip, 8);
    const auto addChip = [&](const QString &text, const std::optional<QString> &badge, const QString &value) {
        const bool selected = m_filter == value;
        // The tap runs after the constructor has returned, so its closure needs its own copies of
        // the callback and the value; the references of addChip are dead by then.
        auto onClan = cb.onClan;
        auto *chip = new ClanChip(text, badge, selected, value == own, [onClan, value] {
            if (onClan)
                onClan(value);
        });
        chip->setObjectName(QStringLiteral("clan-chip-") + value);
        chip->setAccessibleName(text);
        chip->setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        m_chips.append(chip);
        s->addWidget(chip);
    };
    addChip(L10n::tr("Todos", "All", "Todos"), std::nullopt, kAllClans);
    for (const CwlGroupClan &c : data.group().clans)
        addChip(c.name, c.badge.value_or(QString()), c.tag);
    s->addStretch(1);
    QScrollArea *chipScroll = clear_scroll::area();
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clear_scroll::setContent(chipScroll, strip);
    // The strip keeps its natural width and scrolls when it is wider than the panel. Its size must
    // therefore be set by adjustSize, after the last chip is in.
    chipScroll->setWidgetResizable(false);
    strip->adjustSize();
    chipScroll->setFixedHeight(40);
    l->addWidget(chipScroll);
    l->addSpacing(12);

    m_spots = spotlights(filtered);
    if (!m_spots.isEmpty()) {
        QList<QWidget *> cards;
        for (const Spotlight &sp : m_spots) {
            // One face, two holders: the card's painter and m_spotFaces. Faces, cards and m_spots
            // are filled in step, and updateFrom relies on the same index in all three.
            auto face = std::make_shared<SpotFace>(spotFace(sp, showClan));
            QWidget *c = spotCard(face);
            m_spotFaces.append(face);
            m_spotCards.append(c);
            cards.append(c);
        }
        l->addWidget(new SpotStrip(cards));
        l->addSpacing(12);
    }

    auto *table = new QWidget;
    QVBoxLayout *t = column(table, 0);
    if (sorted.isEmpty()) {
        TextLabel *none = label(L10n::tr("Nenhum jogador ainda.", "No players yet.", "Ningún jugador todavía."),
                                [] { return std::cref(Hub::body(13, Hub::textDim())); });
        none->setObjectName(QStringLiteral("players-none"));
        none->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        t->setContentsMargins(16, 20, 16, 20);
        t->addWidget(none);
    } else {
        auto *header = new QWidget;
        QBoxLayout *h = row(header, 0);
        h->setContentsMargins(8, 2, 8, 2);
        // With the 8 px margin this makes the 38 px at which the rows draw their names; the 18 px
        // after the columns stand for the rows' chevron.
        h->addSpacing(30);
        const QString playerHead = L10n::tr("Jogador", "Player", "Jugador");
        h->addWidget(paintedStrip(28, [playerHead](QPainter &p, const QRectF &r) {
            drawText(p, r, playerHead, Hub::caption(Hub::textDim()));
        }), 1, Qt::AlignVCenter);
        for (const Column &c : columns(wide)) {
            auto paint = headerPaint(c, c.by && *c.by == sort);
            if (c.by) {
                const CwlPlayerSort by = *c.by;
                auto onSort = cb.onSort;
                auto *press = new PaintedTap(QSize(c.width, 28), paint, [onSort, by] {
                    if (onSort)
                        onSort(by);
                }, QStringLiteral("sort-%1").arg(by == CwlPlayerSort::stars         ? QStringLiteral("stars")
                                                 : by == CwlPlayerSort::destruction ? QStringLiteral("destruction")
                                                 : by == CwlPlayerSort::attacks     ? QStringLiteral("attacks")
                                                                                    : QStringLiteral("defense")),
                                            6);
                press->setFixedWidth(c.width);
                press->setAccessibleName(c.head);
                m_sorts.append(press);
                h->addWidget(press);
            } else {
                h->addWidget(painted(QSize(c.width, 28), paint));
            }
        }
        h->addSpacing(18);
        t->addWidget(header);
        t->addWidget(hairline());
        // Collapsed, the table builds at most kShownRows rows; the players beyond them have no
        // widgets, yet they still count in the heading and in the button's text.
        const qsizetype shown = showAll ? sorted.size() : std::min<qsizetype>(kShownRows, sorted.size());
        for (qsizetype i = 0; i < shown; ++i) {
            const CwlPlayer &p = sorted[i];
            const QString tag = p.tag;
            auto onPlayer = cb.onPlayer;
            // The tag is copied because the sorted list ends with the constructor while the row
            // lives on.
            auto *rowPress = new PlayerRow(int(i) + 1, p, showClan, wide, i % 2 == 1, [onPlayer, tag] {
                if (onPlayer)
                    onPlayer(tag);
            });
            rowPress->setObjectName(QStringLiteral("player-") + tag);
            rowPress->setAccessibleName(p.name);
            m_rows.append(rowPress);
            t->addWidget(rowPress);
        }
    }
    l->addWidget(card(table, QMargins(0, 4, 0, 4), 18));

    if (sorted.size() > kShownRows) {
        // Set just along with the button, so an empty text means that there is none. The total is
        // part of it, so a changed player count behind a collapsed table shows up as a changed
        // text in updateFrom.
        m_showAllText = showAll ? L10n::tr("Mostrar menos", "Show less", "Mostrar menos")
                                : L10n::tr("Ver todos", "See all", "Ver todos") + QStringLiteral(" (") +
                                      QString::number(sorted.size()) + QLatin1Char(')');
        auto *button = new LeagueButton(showAll ? QStringLiteral("expand_less_rounded") : QStringLiteral("expand_more_rounded"),
                                        m_showAllText, false, cb.onToggleAll, QStringLiteral("players-show-all"));
        m_showAll = button->tap();
        l->addSpacing(6);
        l->addWidget(button, 0, Qt::AlignHCenter);
    }
}

// Returns true when the panel now shows the new data, and false when its structure would have to
// differ and a new panel is needed. Both groups of checks come before the first change to a
// widget, so a refusal leaves the panel as it was.
bool PlayersPanel::updateFrom(const CwlData &data, const QString &ownTag, const std::optional<QString> &filter,
                          CwlPlayerSort sort, bool showAll, bool wide)
{
    const QString own = cwl_analyzer::normalizeTag(ownTag);
    const QString f = effectiveFilter(data, own, filter);
    if (own != m_own || f != m_filter || sort != m_sort || showAll != m_showAllOn || wide != m_wide ||
        chipKey(data) != m_chipKey)
        return false;
    // The same steps in the same order as in the constructor, so an updated panel and a newly
    // built one show the same rows and pick the same spotlights.
    const QList<CwlPlayer> filtered = filteredPlayers(data, f);
    QList<CwlPlayer> sorted = filtered;
    CwlAnalyzer::sortPlayers(sorted, sort);
    const QList<Spotlight> spots = spotlights(filtered);
    const qsizetype shown = showAll ? sorted.size() : std::min<qsizetype>(kShownRows, sorted.size());
    // Must be put together just as the constructor does it, since the two texts are compared.
    // Going from N to N + 1 players while collapsed changes the number in brackets and so asks for
    // a new panel.
    const QString allText = sorted.size() <= kShownRows ? QString()
                            : showAll ? L10n::tr("Mostrar menos", "Show less", "Mostrar menos")
                                      : L10n::tr("Ver todos", "See all", "Ver todos") + QStringLiteral(" (") +
                                            QString::number(sorted.size()) + QLatin1Char(')');
    // The table's header and the empty text come with the first row and go with the last.
    if (kindsOf(spots) != kindsOf(m_spots) || shown != m_rows.size() || (sorted.isEmpty() != m_rows.isEmpty()) ||
        allText != m_showAllText)
        return false;
    const bool showClan = f == kAllClans;
    m_count->setText(QString::number(filtered.size()));
    // The kinds were found equal above, so the counts match and each index is valid in m_spotFaces
    // and m_spotCards.
    for (int i = 0; i < spots.size(); ++i) {
        const SpotFace face = spotFace(spots[i], showClan);
        if (*m_spotFaces[i] == face)
            continue;
        *m_spotFaces[i] = face;
        m_spotCards[i]->setAccessibleName(face.caption + QStringLiteral(": ") + face.name + QStringLiteral(" ") +
                                          face.value);
        m_spotCards[i]->update();
    }
    m_spots = spots;
    for (qsizetype i = 0; i < shown; ++i) {
        const CwlPlayer &p = sorted[i];
        // The cast holds because the constructor puts PlayerRow objects into m_rows, and the check
        // above made shown equal to their number.
        auto *rowPress = static_cast<PlayerRow *>(m_rows[i]);
        rowPress->setPlayer(int(i) + 1, p, showClan, wide);
        const QString name = QStringLiteral("player-") + p.tag;
        // The object name carries the tag, so it tells whose row this was. If the tag is
        // unchanged, the tap closure, which holds nothing of the player but his tag, still fits.
        if (rowPress->objectName() == name)
            continue;
        rowPress->setObjectName(name);
        rowPress->setAccessibleName(p.name);
        const QString tag = p.tag;
        // The callback kept from construction is used, as this method is given none. Without a new
        // closure, a row that changed hands after a re-sort would open the player who stood there
        // before.
        const PlayerFn onPlayer = m_onPlayer;
        rowPress->setOnTap([onPlayer, tag] {
            if (onPlayer)
                onPlayer(tag);
        });
    }
    return true;
}

} // namespace clan_war_league_screen
