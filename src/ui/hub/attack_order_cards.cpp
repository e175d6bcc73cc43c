/*
 * Turns finished attack order statistics into widget trees, most of them a body of labels set in a
 * common card frame. The ratings and most result texts come from attack_order, while the code here
 * arranges, colours and names the widgets. Labels get their text and style as functions, and the
 * data these need is copied into them, so a card does not lean on the caller's objects after it is
 * built. Widgets start without a parent and are adopted through layouts, which leaves the returned
 * top widget for the caller to own. The player grid is painted as a single widget whose scroll
 * host sets its widths.
 */
#include "ui/hub/attack_order_cards.h"

#include "core/format.h"
#include "core/l10n.h"
#include "data/models/tactical_slug.h"
#include "services/hub/attack_order_state.h"
#include "ui/components/painted_box.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/hub/hub_tones.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace attack_order_cards {

// The name column takes 34% of the width, held between 84 and 130 pixels. A width of 300 gives
// 102, 200 would give 68 and is raised to 84, and 400 would give 136 and is cut to 130.
int gridNameWidth(int width)
{
    return std::clamp(int(std::round(0.34 * width)), 84, 130);
}

// Shares what the name column leaves among the slots, between 38 and 56 pixels each. For width 300
// and five slots, (300 - 102) / 5 gives 39; for width 200, (200 - 84) / 5 gives 23, raised to 38,
// so the columns together become wider than the space given.
int gridSlotWidth(int width, qint64 teamSize)
{
    // A team size of zero or less counts as one slot, which keeps the division below valid.
    const int slotList = int(std::max<qint64>(1, teamSize));
    return std::clamp((width - gridNameWidth(width)) / slotList, 38, 56);
}

// The single way from a rate to a colour in these cards. The grid cells, role chips, slot table
// and army lines go through it, so equal rates look alike in each of them.
QColor rateColor(double rate)
{
    return toneColor(attack_order::rateTone(rate));
}

namespace {

constexpr int kOrderCardPadding = 20;
constexpr qreal kOrderCardRadius = 20;
constexpr qreal kOrderNoteRadius = 18;
constexpr int kOrderPickBadge = 34;
constexpr qreal kOrderPickBadgeRadius = 10;
constexpr int kOrderArmySlotColumn = 110;
// naturalHeight() and paintEvent() of the grid both add up these four heights. The pad applies
// above and below a row, so one row takes 30 + 2 × 2 = 34 pixels.
constexpr int kOrderGridRowHeight = 30;
constexpr int kOrderGridRowPad = 2;
constexpr int kOrderGridHeadHeight = 18;
constexpr int kOrderGridHeadGap = 4;

using OrderStyleFn = TextLabel::StyleFn;

// Both arguments are functions, so the language and the palette are read when the label calls them
// and not when the card is built. A maxLines of 0 leaves the label's own line limit untouched.
TextLabel *orderText(TextLabel::TextFn text, OrderStyleFn style, int maxLines = 0)
{
    auto *label = new TextLabel(std::move(text), std::move(style));
    if (maxLines > 0)
        label->setMaxLines(maxLines);
    return label;
}

TextLabel *dimText(TextLabel::TextFn text, qreal size, qreal height = 1.4)
{
    // The return type is spelled out because a lambda without it would return a copy of the style
    // instead of the reference. Hub::textDim() is called inside, so the colour is looked up on
    // each call.
    return orderText(std::move(text), [size, height]() -> const TextStyle & {
        return Hub::body(size, Hub::textDim(), 600, height);
    });
}

QVBoxLayout *columnOf(QWidget *w, int spacing = 0)
{
    // Constructing the layout with w installs it there, so w must not have a layout yet. The
    // margins are zeroed because a new layout otherwise takes them from the widget style; callers
    // that want padding set it afterwards.
    auto *box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return box;
}

// The frame of every card but the how-to-read note: icon, title, optional subtitle, 12, body.
QWidget *orderCard(const QString &icon, std::function<QColor()> iconColor, TextLabel::TextFn title,
                   TextLabel::TextFn subtitle, QWidget *body, const QString &objectName)
{
    // The background is passed as a function too, so the box can ask for the surface colour again
    // instead of keeping the one from build time.
    auto *card = new PaintedBox([] { return Hub::surface(); }, kOrderCardRadius);
    card->setObjectName(objectName);
    QVBoxLayout *box = columnOf(card);
    box->setContentsMargins(kOrderCardPadding, kOrderCardPadding, kOrderCardPadding, kOrderCardPadding);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GlyphIcon(icon, 19, std::move(iconColor)), 0, Qt::AlignVCenter);
    // Stretch 1 gives the title all the width the icon leaves, so a long title has the full row
    // before it must wrap.
    head->addWidget(orderText(std::move(title), []() -> const TextStyle & { return Hub::title(15); }), 1,
                    Qt::AlignVCenter);
    box->addLayout(head);
    // An empty function means no subtitle. Its 4-pixel gap is skipped along with it, so the body
    // then follows the title after 12 pixels alone.
    if (subtitle) {
        box->addSpacing(4);
        box->addWidget(dimText(std::move(subtitle), 11.5, 1.35));
    }
    box->addSpacing(12);
    // Adding the body to the card's layout makes it a child of the card, which deletes it from
    // then on. The caller must not place the same body elsewhere.
    box->addWidget(body);
    return card;
}

// The 34-px slot badge of a pick.
class OrderSlotBadge : public QWidget {
public:
    // Both values are fixed for the life of the badge; a changed order needs a new row. The flag
    // selects the accent colour for a player whose slot differs from the last war.
    OrderSlotBadge(qint64 slot, bool moved) : m_slot(slot), m_moved(moved)
    {
        setFixedSize(kOrderPickBadge, kOrderPickBadge);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The fill is a copy of the colour, so lowering its alpha to 15% leaves the palette alone.
        // The number is drawn over it at full strength.
        QColor fill = m_moved ? Hub::accent() : Hub::textDim();
        fill.setAlphaF(0.15);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), kOrderPickBadgeRadius, kOrderPickBadgeRadius);
        // The style is a shared object, so the reference is used within this paint only and not
        // stored.
        const TextStyle &st = Hub::number(13, m_moved ? Hub::accent() : Hub::text());
        p.setFont(st.font);
        p.setPen(st.color);
        p.drawText(rect(), Qt::AlignCenter, AttackOrder::ordinal(m_slot));
    }

private:
    qint64 m_slot;
    bool m_moved;
};

// Builds one line of the suggested order: badge, name over statistics, and a swap icon at the end
// if the player moved. The flag also changes the object name, so moved and unmoved rows can be
// told apart by it.
QWidget *pickRow(const OrderPick &pick, bool moved)
{
    auto *row = new QWidget;
    row->setObjectName(moved ? QStringLiteral("order_pick_moved") : QStringLiteral("order_pick"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 5, 0, 5);
    line->setSpacing(10);
    line->addWidget(new OrderSlotBadge(pick.slot, moved), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The pick is only a reference into the caller's list, so the name is copied for the label's
    // function, which can run long after this call.
    const QString name = pick.name;
    texts->addWidget(orderText([name] { return name; }, []() -> const TextStyle & { return Hub::body(13.5, Hub::text()); },
                               1));
    // An average needs at least one attack. A player can be suggested for a slot without any
    // record there, and that case gets a sentence in place of figures.
    if (pick.stats.attacks > 0) {
        const SlotStats stats = pick.stats;
        texts->addWidget(orderText(
            [stats] {
                return L10n::tr("3★ %1 nessa posição · %2★", "3★ %1 in this slot · %2★", "3★ %1 en esta posición · %2★")
                    .arg(attack_order::hits(stats), Format::dec1(stats.avgStars));
            },
            []() -> const TextStyle & { return Hub::body(11, Hub::textDim(), 600); }, 1));
    } else {
        texts->addWidget(orderText(
            [] { return L10n::tr("nunca atacou nessa posição", "never attacked in this slot", "nunca atacó en esta posición"); },
            []() -> const TextStyle & { return Hub::body(11, Hub::textDim(), 600); }, 1));
    }
    // The texts take the spare width, which pushes the swap icon to the right edge.
    line->addLayout(texts, 1);
    if (moved) {
        auto *swap = new GlyphIcon(QStringLiteral("swap_vert_rounded"), 18, [] { return Hub::accent(); });
        swap->setObjectName(QStringLiteral("order_swap"));
        line->addWidget(swap, 0, Qt::AlignVCenter);
    }
    return row;
}

// Every player of a format at every slot: a name column and one cell per slot. Its widths follow
// the width it is given (the card body's); wider than that, its host scrolls sideways.
class OrderPlayerGrid : public QWidget {
public:
    // The rows are computed from m_a and not from the parameter, which has already been moved from
    // at that point.
    OrderPlayerGrid(ClanOrderAnalysis analysis) : m_a(std::move(analysis)), m_rows(attack_order::gridPlayers(m_a))
    {
        setObjectName(QStringLiteral("order_player_grid"));
    }

    // Must run before the grid is shown at a new width, since painting relies on the column widths
    // set here. With five slots, 400 pixels give 130 + 5 × 54 = 400 and fit exactly, while 200
    // pixels give 84 + 5 × 38 = 274 and need scrolling.
    void layoutFor(int available)
    {
        m_nameWidth = gridNameWidth(available);
        m_slotWidth = gridSlotWidth(available, m_a.teamSize);
        setFixedSize(naturalWidth(), naturalHeight());
    }
    // Uses the same minimum of one slot as gridSlotWidth(), so both agree on the number of columns
    // when the team size is zero.
    int naturalWidth() const { return m_nameWidth + m_slotWidth * int(std::max<qint64>(1, m_a.teamSize)); }
    // Depends on the number of players only, not on the width. Three players need 18 + 4 + 3 × 34
    // = 124 pixels; with no players the head and its gap remain.
    int naturalHeight() const
    {
        return kOrderGridHeadHeight + kOrderGridHeadGap +
               int(m_rows.size()) * (kOrderGridRowHeight + 2 * kOrderGridRowPad);
    }
    int slotWidth() const { return m_slotWidth; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TextStyle &head = Hub::caption(Hub::textDim());
        p.setFont(head.font);
        p.setPen(head.color);
        // Slots count from 1 and columns from 0, hence s - 1. With a 102-pixel name column and
        // 39-pixel slots, slot 3 starts at 102 + 2 × 39 = 180.
        for (qint64 s = 1; s <= m_a.teamSize; ++s)
            p.drawText(QRect(m_nameWidth + int(s - 1) * m_slotWidth, 0, m_slotWidth, kOrderGridHeadHeight),
                       Qt::AlignCenter, AttackOrder::ordinal(s));
        // The first row starts below the head and its gap, and y then grows by the full row height
        // including both pads. These steps must match naturalHeight(), or the last rows would be
        // cut off.
        int y = kOrderGridHeadHeight + kOrderGridHeadGap;
        const TextStyle &nameStyle = Hub::body(12, Hub::textDim(), 500);
        for (const QString &tag : m_rows) {
            const QRect rowRect(0, y + kOrderGridRowPad, width(), kOrderGridRowHeight);
            p.setFont(nameStyle.font);
            p.setPen(nameStyle.color);
            // A tag without an entry falls back to the tag itself. An entry with an empty name is
            // caught below, so a row always has some label if its tag is not empty.
            const QString name = m_a.names.value(tag, tag);
            // The text is elided to the same width it is drawn in, 4 pixels short of the column,
            // so that a long name does not touch the first cell.
            p.drawText(QRect(0, rowRect.y(), m_nameWidth - 4, rowRect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetrics(nameStyle.font).elidedText(name.isEmpty() ? tag : name, Qt::ElideRight,
                                                               m_nameWidth - 4));
            const auto player = m_a.players.find(tag);
            for (qint64 s = 1; s <= m_a.teamSize; ++s) {
                const QRect slotRect(m_nameWidth + int(s - 1) * m_slotWidth, rowRect.y(), m_slotWidth,
                                     rowRect.height());
                // Two things can be absent: the player as a whole or just this slot. Both end in a
                // null pointer and are drawn as a dot.
                const SlotStats *stats = player ? player->find(s) : nullptr;
                if (!stats) {
                    // Font and pen are set again for each dot, because a filled cell before it in
                    // the row leaves the painter with its own number font and text colour.
                    p.setFont(nameStyle.font);
                    p.setPen(Hub::textDim());
                    p.drawText(slotRect, Qt::AlignCenter, QStringLiteral("·"));
                    continue;
                }
                const double r = attack_order::rate(*stats);
                QColor fill = rateColor(r);
                // A higher rate gives a stronger fill as well as another colour: rate 0 gives
                // 0.12, 0.5 gives 0.27 and 1 gives 0.42. The clamp keeps the alpha within the
                // range Qt accepts.
                fill.setAlphaF(std::clamp(0.12 + 0.3 * r, 0.0, 1.0));
                // Two pixels are taken off each side, which leaves a gap of 4 between neighbouring
                // cells. The vertical gap comes from the row pads instead.
                const QRectF cell(slotRect.x() + 2, slotRect.y(), slotRect.width() - 4, kOrderGridRowHeight);
                p.setPen(Qt::NoPen);
                p.setBrush(fill);
                p.drawRoundedRect(cell, 8, 8);
                // A copy of the font, since it may be shrunk below and the style it comes from is
                // shared.
                QFont f = Hub::number(11.5, Hub::text()).font;
                const QString text = attack_order::hits(*stats);
                const qreal room = cell.width() - 4;
                const qreal w = QFontMetricsF(f).horizontalAdvance(text);
                // Shrinks a text that is too wide in proportion. A 38-pixel slot has a 34-pixel
                // cell and 30 pixels of room, so a text 40 wide at pixel size 12 gets 12 × 30 / 40
                // = 9. Rounding down avoids ending up slightly too wide, and the lower limit of 1
                // is there because a font cannot have pixel size 0.
                if (w > room && w > 0)
                    f.setPixelSize(std::max(1, int(std::floor(f.pixelSize() * room / w))));
                p.setFont(f);
                p.setPen(Hub::text());
                p.drawText(cell, Qt::AlignCenter, text);
            }
            // This runs for each player, whatever the cells held; the continue above skips only to
            // the next slot.
            y += kOrderGridRowHeight + 2 * kOrderGridRowPad;
        }
    }

private:
    // Must stay declared before m_rows: members are initialised in the order of declaration, and
    // m_rows is computed from this one.
    ClanOrderAnalysis m_a;
    QStringList m_rows;
    // These defaults are the lower limits of gridNameWidth() and gridSlotWidth(), so the widths
    // are valid even before the first layoutFor().
    int m_nameWidth = 84;
    int m_slotWidth = 38;
};

// Hosts the grid and scrolls it sideways when it is wider than the card body.
class OrderGridScroll : public QScrollArea {
public:
    // Takes over the grid through setWidget(), which makes the scroll area its owner. m_grid is a
    // plain pointer that stays valid as long as no other widget is set.
    explicit OrderGridScroll(OrderPlayerGrid *grid) : m_grid(grid)
    {
        setObjectName(QStringLiteral("order_grid_scroll"));
        setFrameShape(QFrame::NoFrame);
        // The grid sets its own fixed size in layoutFor(), so the area must not stretch it to the
        // viewport; the surplus width is what makes sideways scrolling possible.
        setWidgetResizable(false);
        // Height is never scrolled here, because syncHeight() makes the area as tall as the whole
        // grid.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setWidget(grid);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A provisional width, so that the grid and the area have a usable height before the first
        // resize event brings the real one.
        m_grid->layoutFor(200);
        syncHeight();
    }

    bool scrolls() const { return m_grid->naturalWidth() > width(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The grid gets its new size before the base class handles the event, which then sets up
        // the scroll bar ranges from the up-to-date size.
        m_grid->layoutFor(event->size().width());
        syncHeight();
        QScrollArea::resizeEvent(event);
    }

private:
    // Fits the area's height to the grid, with extra space for the horizontal scroll bar when the
    // grid is too wide, since the bar would otherwise cover the last row. The grid's height does
    // not depend on the width, so the resize event this may cause leads to the same result and
    // things settle.
    void syncHeight()
    {
        const bool wide = m_grid->naturalWidth() > width();
        setFixedHeight(m_grid->naturalHeight() + (wide ? horizontalScrollBar()->sizeHint().height() : 0));
    }

    OrderPlayerGrid *m_grid;
};

// A small pill with one role's label, hits and rate. Fill and text share the rate's colour, the
// fill at 12% alpha, so the text stays readable on it.
QWidget *roleChip(OrderRole role, const SlotStats &stats)
{
    // Only the number is kept for the colour functions; the colour itself is looked up on each
    // call.
    const double r = attack_order::rate(stats);
    auto *chip = new PaintedBox(
        [r] {
            QColor c = rateColor(r);
            c.setAlphaF(0.12);
            return c;
        },
        12);
    chip->setObjectName(QStringLiteral("order_role_chip"));
    auto *box = new QHBoxLayout(chip);
    box->setContentsMargins(10, 6, 10, 6);
    auto *label = orderText(
        [role, stats] {
            return AttackOrder::roleLabel(role) + QStringLiteral(" · 3★ ") + attack_order::hits(stats) +
                   QStringLiteral(" (") + attack_order::rateText(attack_order::rate(stats)) +
                   QStringLiteral(")");
        },
        [r]() -> const TextStyle & { return Hub::body(11.5, rateColor(r)); }, 1);
    box->addWidget(label);
    // A fixed policy keeps the chip at the size its text needs, so that the layout around it does
    // not stretch it.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

// Each of the three translations must use the same markers: %1 the slot, %2 the hits, %3 the rate,
// %4 the average stars. They are all filled by one arg() call, so a percent sign in an inserted
// text is not taken for a marker.
QString slotLine(const char *pt, const char *en, const char *es, const SlotStats &s, qint64 teamSize)
{
    return L10n::tr(pt, en, es).arg(AttackOrder::slotLabel(s.slot, teamSize), attack_order::hits(s),
                                    attack_order::rateText(attack_order::rate(s)),
                                    Format::dec1(s.avgStars));
}

} // namespace

// The title row shared by the clan view and the player view; the flag changes only the sentence
// below it. It has no card frame, and its text starts at the widget's edge.
QWidget *header(bool clanView)
{
    auto *header = new QWidget;
    QVBoxLayout *headBox = columnOf(header);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new GlyphIcon(QStringLiteral("format_list_numbered_rounded"), 20, [] { return Hub::textDim(); }),
                        0, Qt::AlignVCenter);
    titleRow->addWidget(orderText([] { return L10n::tr("Ordem de ataque", "Attack order", "Orden de ataque"); },
                                  []() -> const TextStyle & { return Hub::title(17); }),
                        1, Qt::AlignVCenter);
    headBox->addLayout(titleRow);
    headBox->addSpacing(4);
    headBox->addWidget(dimText(
        [clanView] {
            return clanView ? L10n::tr("Quem rende mais abrindo, no meio e fechando, e a ordem que tira mais do elenco.",
                                       "Who performs best opening, in the middle and closing, and the order that gets "
                                       "the most from the roster.",
                                       "Quién rinde más abriendo, en el medio y cerrando, y el orden que saca más de "
                                       "la alineación.")
                            : L10n::tr("Em que posição da ordem do clã você ataca melhor.",
                                       "Which position in the clan order you attack best from.",
                                       "En qué posición del orden del clan atacas mejor.");
        },
        12, 1.35));
    return header;
}

// Stands in for the other cards when there is nothing to show. Its text names both possible
// reasons, no recorded order or filters that hide it, since the function is not told which
// applies.
QWidget *emptyCard()
{
    auto *empty = dimText(
        [] {
            return L10n::tr("A ordem dos ataques é gravada quando uma guerra competitiva de 1 ataque por membro "
                            "(até 10x10) termina. Guerras antigas não têm esse dado, e os filtros atuais podem "
                            "estar escondendo as que têm.",
                            "The attack order is recorded when a competitive war with 1 attack per member (up to "
                            "10v10) ends. Older wars do not have it, and the current filters may be hiding the "
                            "ones that do.",
                            "El orden de los ataques se guarda cuando termina una guerra competitiva de 1 ataque "
                            "por miembro (hasta 10v10). Las guerras antiguas no lo tienen, y los filtros actuales "
                            "pueden ocultar las que sí.");
        },
        12.5);
    // The empty braces are the subtitle: they make an empty function, which orderCard() skips.
    return orderCard(
        QStringLiteral("format_list_numbered_rounded"), [] { return Hub::textDim(); },
        [] { return L10n::tr("Ainda sem ordem de ataque", "No attack order yet", "Aún sin orden de ataque"); }, {},
        empty, QStringLiteral("order_empty"));
}

// A box of its own instead of orderCard(), since the note has no icon or title and uses another
// surface and radius. The card padding is reused so that its text lines up with that of the cards.
QWidget *howToRead(bool clanView)
{
    auto *note = new PaintedBox([] { return Hub::surfaceHi(); }, kOrderNoteRadius);
    note->setObjectName(QStringLiteral("order_how_to_read"));
    QVBoxLayout *noteBox = columnOf(note);
    noteBox->setContentsMargins(kOrderCardPadding, kOrderCardPadding, kOrderCardPadding, kOrderCardPadding);
    noteBox->addWidget(dimText(
        [clanView] {
            QString text = L10n::tr(
                "Como ler: quem abre ataca sem referência e com menos tempo para estudar; o meio ataca sob pressão de "
                "garantir o resultado; quem fecha tem mais tempo, mas costuma pegar a base mais difícil.",
                "How to read: the opener attacks with no reference and less time to scout; the middle attacks under "
                "pressure to secure the result; the closer has more time but usually gets the hardest base.",
                "Cómo leer: quien abre ataca sin referencia y con menos tiempo para estudiar; el medio ataca bajo "
                "presión de asegurar el resultado; quien cierra tiene más tiempo, pero suele tocarle la base más "
                "difícil.");
            // The method behind the suggested order is explained in the clan view only. It is
            // appended inside the function, so both parts come out in the same language when the
            // text is read again.
            if (clanView)
                text += QLatin1Char(' ') +
                        L10n::tr("A ordem sugerida usa a eficácia de cada jogador em cada posição (estrelas + "
                                 "destruição), puxada para a média dele quando há poucos ataques, e testa todas as "
                                 "ordens do elenco.",
                                 "The suggested order uses each player's efficiency in each slot (stars + "
                                 "destruction), pulled towards their average when there are few attacks, and tries "
                                 "every order of the roster.",
                                 "El orden sugerido usa la eficacia de cada jugador en cada posición (estrellas + "
                                 "destrucción), ajustada a su media cuando hay pocos ataques, y prueba todos los "
                                 "órdenes de la alineación.");
            return text;
        },
        11.5, 1.45));
    return note;
}

// Shows the suggested order with a verdict, or what is still needed before one can be made. The
// line about the last war appears in both forms, under the same object name.
QWidget *suggestedCard(const ClanOrderAnalysis &a)
{
    auto *body = new QWidget;
    QVBoxLayout *box = columnOf(body);
    const QString lastWar = attack_order::lastWarLine(a);
    const bool hasSuggestion = !a.suggested.isEmpty();
    if (hasSuggestion) {
        for (qsizetype i = 0; i < a.suggested.size(); ++i) {
            const OrderPick &pick = a.suggested[i];
            // Compares the same position in both orders. If the last order was A, B, C and the
            // suggestion is B, A, C, the first two rows are marked and C is not. A pick beyond the
            // end of the last order counts as not moved, and the size check also keeps the index
            // valid.
            const bool moved = i < a.lastOrder.size() && a.lastOrder[i].tag != pick.tag;
            box->addWidget(pickRow(pick, moved));
        }
        box->addSpacing(10);
        // Decided once, because it selects the object name as well as the text; the two could
        // otherwise disagree.
        const bool best = attack_order::alreadyBest(a);
        auto *verdict = orderText(
            [best, gain = a.gain] {
                return best ? attack_order::alreadyBestText() : attack_order::gainLine(gain);
            },
            []() -> const TextStyle & { return Hub::body(12.5, Hub::accent()); });
        verdict->setObjectName(best ? QStringLiteral("order_already_best") : QStringLiteral("order_gain"));
        box->addWidget(verdict);
        box->addSpacing(4);
        // The whole analysis is copied into the function, as the parameter is a reference that may
        // be gone by the time the label asks for its text again.
        auto *line = orderText([a] { return attack_order::lastWarLine(a); },
                               []() -> const TextStyle & { return Hub::body(11.5, Hub::textDim(), 600); });
        line->setObjectName(QStringLiteral("order_last_war"));
        box->addWidget(line);
    } else {
        auto *req = dimText([a] { return attack_order::requirementText(a); }, 12.5);
        req->setObjectName(QStringLiteral("order_requirement"));
        box->addWidget(req);
        box->addSpacing(10);
        auto *line = orderText([a] { return attack_order::lastWarLine(a); },
                               []() -> const TextStyle & { return Hub::body(12); });
        line->setObjectName(QStringLiteral("order_last_war"));
        box->addWidget(line);
    }
    // Stays empty without a suggestion, so the card does not describe an order it does not show.
    TextLabel::TextFn subtitle;
    if (hasSuggestion)
        subtitle = [] {
            return L10n::tr("Elenco da última guerra, cada um na posição em que rende mais.",
                            "Last war's roster, each player in the slot where they perform best.",
                            "Alineación de la última guerra, cada uno en la posición donde más rinde.");
        };
    return orderCard(QStringLiteral("auto_fix_high_rounded"), [] { return Hub::accent(); },
                     [] { return L10n::tr("Ordem sugerida", "Suggested order", "Orden sugerido"); }, subtitle, body,
                     QStringLiteral("order_suggested"));
}

// A table with one row per slot, in the order of the list it is given, and five right-aligned
// figures beside the slot label. Slots without attacks keep their row but are shown in the dim
// colour.
QWidget *slotTableCard(const QList<SlotStats> &slotList, qint64 teamSize, qint64 wars)
{
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    // The slot column has twice the stretch of a figure column, 4 against 2, so it gets 4 of 14
    // parts of the width to share.
    grid->setColumnStretch(0, 4);
    for (int c = 1; c <= 5; ++c)
        grid->setColumnStretch(c, 2);
    const auto caption = []() -> const TextStyle & { return Hub::caption(); };
    grid->addWidget(orderText([] { return L10n::tr("Posição", "Slot", "Posición"); }, caption, 1), 0, 0);
    // Each lambda has a type of its own, so std::function is needed to hold them in one array.
    // Their order is that of the cells below.
    const std::function<QString()> heads[] = {
        [] { return QStringLiteral("3★"); }, [] { return L10n::tr("Méd.", "Avg", "Med."); },
        [] { return QStringLiteral("%"); }, [] { return L10n::tr("Tempo", "Time", "Tiempo"); },
        [] { return QStringLiteral("BASE"); }};
    for (int c = 0; c < 5; ++c) {
        auto *h = orderText(heads[c], caption, 1);
        h->setAlignment(Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(h, 0, c + 1);
    }
    // Row 1 holds no widget and serves as a 6-pixel gap under the heads, which is why the data
    // starts at row 2.
    grid->setRowMinimumHeight(1, 6);
    int row = 2;
    for (const SlotStats &s : slotList) {
        auto *label = new QWidget;
        label->setObjectName(QStringLiteral("order_slot_row"));
        QVBoxLayout *lbox = columnOf(label);
        lbox->setContentsMargins(0, 5, 0, 5);
        lbox->addWidget(orderText([slot = s.slot, teamSize] { return AttackOrder::slotLabel(slot, teamSize); },
                                  []() -> const TextStyle & { return Hub::body(12.5, Hub::textDim(), 500); }, 1));
        lbox->addWidget(orderText([n = s.attacks] { return attack_order::attackCount(n); },
                                  []() -> const TextStyle & { return Hub::body(12, Hub::textDim(), 600); }, 1));
        grid->addWidget(label, row, 0);
        // The loop below reads indexes 0 to 4, so slotCells() must return at least five texts, in
        // the order of the heads.
        const QStringList cells = attack_order::slotCells(s);
        const bool any = s.attacks > 0;
        const double r = attack_order::rate(s);
        for (int c = 0; c < 5; ++c) {
            // Each label takes its own copy of the text and the rate, since the list of cells ends
            // with this pass of the loop.
            auto *cell = orderText([text = cells[c]] { return text; },
                                   [any, c, r]() -> const TextStyle & {
                                       if (!any)
                                           return Hub::body(12, Hub::textDim());
                                       // Only the first column, the 3★ one, is coloured by the
                                       // rate; the other four keep the normal text colour.
                                       return Hub::body(12, c == 0 ? rateColor(r) : Hub::text());
                                   },
                                   1);
            cell->setObjectName(QStringLiteral("order_slot_cell"));
            cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(cell, row, c + 1);
        }
        ++row;
    }
    return orderCard(QStringLiteral("format_list_numbered_rounded"), [] { return Hub::info(); },
                     [] { return L10n::tr("Desempenho por posição", "Performance by slot", "Rendimiento por posición"); },
                     [wars, teamSize] {
                         // The markers are numbered, so each language can place them as its
                         // grammar needs: English puts the format before the word for wars, the
                         // other two after it.
                         return L10n::tr("%1 guerras %2 com a ordem gravada. Base = posição média do alvo no mapa (#1 "
                                         "a mais forte).",
                                         "%1 %2 wars with the order recorded. Base = average target position on the "
                                         "map (#1 is the strongest).",
                                         "%1 guerras %2 con el orden guardado. Base = posición media del objetivo en "
                                         "el mapa (#1 la más fuerte).")
                             .arg(QString::number(wars), attack_order::formatLabel(teamSize));
                     },
                     body, QStringLiteral("order_slot_table"));
}

// The grid takes the analysis by value, so the card keeps its own copy. The scroll area, not the
// grid, is the card's body, which lets a wide table scroll while the title stays in place.
QWidget *playerGridCard(const ClanOrderAnalysis &a)
{
    auto *scroll = new OrderGridScroll(new OrderPlayerGrid(a));
    return orderCard(QStringLiteral("grid_on_rounded"), [] { return Hub::good(); },
                     [] { return L10n::tr("Jogadores por posição", "Players by slot", "Jugadores por posición"); },
                     [] {
                         return L10n::tr("3★ / ataques de cada jogador em cada posição.",
                                         "3★ / attacks of each player in each slot.",
                                         "3★ / ataques de cada jugador en cada posición.");
                     },
                     scroll, QStringLiteral("order_player_grid_card"));
}

// Ends in one of three forms: an unlock prompt, a hint on how to get data, or the list by slot.
// The prompt has its own icon and object name; the other two share one frame.
QWidget *armyCard(const ArmiesBySlot &armies, qint64 teamSize, bool canViewTactical, std::function<void()> onUnlock)
{
    const auto title = [] {
        return L10n::tr("Melhor estratégia por posição", "Best strategy by slot", "Mejor estrategia por posición");
    };
    auto *body = new QWidget;
    QVBoxLayout *box = columnOf(body);
    // Checked first and left with an early return, so without this permission the armies are not
    // even read and none of their data ends up in a widget.
    if (!canViewTactical) {
        box->addWidget(dimText(
            [] {
                return L10n::tr("Os exércitos ficam na Inteligência Tática: libere com uma conta verificada do clã.",
                                "Armies are part of Tactical Intelligence: unlock it with a verified account from the "
                                "clan.",
                                "Los ejércitos están en la Inteligencia Táctica: desbloquéala con una cuenta "
                                "verificada del clan.");
            },
            12.5));
        box->addSpacing(8);
        auto *unlock = new TextButton([] { return L10n::tr("Liberar", "Unlock", "Desbloquear"); },
                                      []() -> const TextStyle & { return AppText::body(Hub::accent(), true); });
        unlock->setObjectName(QStringLiteral("order_unlock"));
        unlock->setIcon(QStringLiteral("lock_open_rounded"), 18);
        // The button is also the context object, so the connection ends when it is destroyed. The
        // callback is moved into the lambda and may be empty, in which case a click does nothing.
        QObject::connect(unlock, &TextButton::clicked, unlock, [onUnlock = std::move(onUnlock)] {
            if (onUnlock)
                onUnlock();
        });
        box->addWidget(unlock, 0, Qt::AlignLeft);
        return orderCard(QStringLiteral("lock_rounded"), [] { return Hub::warn(); }, title, {}, body,
                         QStringLiteral("order_army_locked"));
    }
    if (armies.isEmpty()) {
        auto *hint = dimText(
            [] {
                return L10n::tr("Classifique o exército de cada ataque nos detalhes da guerra para ver a melhor "
                                "estratégia de cada posição.",
                                "Tag the army of each attack in the war details to see the best strategy for each "
                                "slot.",
                                "Clasifica el ejército de cada ataque en los detalles de la guerra para ver la mejor "
                                "estrategia de cada posición.");
            },
            12.5);
        hint->setObjectName(QStringLiteral("order_army_hint"));
        box->addWidget(hint);
    } else {
        QList<qint64> slotList;
        // The keys are collected and sorted so that the rows run from the first slot to the last,
        // whatever order the container yields.
        for (const auto &entry : armies)
            slotList << entry.first;
        std::sort(slotList.begin(), slotList.end());
        for (const qint64 slot : slotList) {
            // The slot was taken from the same container, so the lookup finds it and can be
            // dereferenced without a check. The list is a copy that lives for this pass of the
            // loop.
            const QList<ArmyAtSlot> list = *armies.find(slot);
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 6, 0, 6);
            row->setSpacing(0);
            auto *label = orderText([slot, teamSize] { return AttackOrder::slotLabel(slot, teamSize); },
                                    []() -> const TextStyle & { return Hub::body(12.5, Hub::textDim(), 500); }, 1);
            // A fixed width makes the army lines of all rows start at the same x, since each row
            // is a separate layout and would otherwise size its label by itself.
            label->setFixedWidth(kOrderArmySlotColumn);
            row->addWidget(label, 0, Qt::AlignTop);
            auto *lines = new QVBoxLayout;
            lines->setSpacing(2);
            // Shows at most the first two entries, in the order they arrive; nothing is sorted
            // here. A single entry gives one line, and an empty list would leave the slot label
            // alone.
            for (qsizetype i = 0; i < std::min<qsizetype>(2, list.size()); ++i) {
                const ArmyAtSlot army = list[i];
                const double r = attack_order::rate(army.stats);
                auto *line = orderText(
                    [army, r] {
                        return tactical_slug::label(army.army) + QStringLiteral(" · 3★ ") +
                               attack_order::hits(army.stats) + QStringLiteral(" (") +
                               attack_order::rateText(r) + QStringLiteral(") · ") +
                               Format::percent(army.stats.avgDestruction);
                    },
                    [first = i == 0, r]() -> const TextStyle & {
                        // The first entry stands out by size, weight and the colour of its rate,
                        // the second is dim. This relies on the list having its best army in
                        // front.
                        return first ? Hub::body(12.5, rateColor(r), 800)
                                     : Hub::body(11.5, Hub::textDim(), 600);
                    },
                    1);
                line->setObjectName(QStringLiteral("order_army_line"));
                lines->addWidget(line);
            }
            row->addLayout(lines, 1);
            box->addLayout(row);
        }
    }
    return orderCard(QStringLiteral("local_fire_department_rounded"), [] { return Hub::warn(); }, title,
                     [] {
                         return L10n::tr("Exércitos com 2+ ataques na posição, pelo 3★.",
                                         "Armies with 2+ attacks in the slot, by 3★ rate.",
                                         "Ejércitos con 2+ ataques en la posición, por 3★.");
                     },
                     body, QStringLiteral("order_army"));
}

// Summarises one player: a chip per role, then the best and the worst slot with a tip, or a note
// that the slots do not differ clearly yet.
QWidget *highlightCard(const PlayerOrderAnalysis &a)
{
    auto *body = new QWidget;
    QVBoxLayout *box = columnOf(body);
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(8, 8, chips);
    // The roles are listed by hand so that the chips run from opener to closer. A role without an
    // entry gets no chip, so there may be fewer than three.
    for (const OrderRole role : {OrderRole::opener, OrderRole::middle, OrderRole::closer}) {
        const auto it = a.roles.find(role);
        if (it != a.roles.end())
            flow->addWidget(roleChip(role, it->second));
    }
    box->addWidget(chips);
    box->addSpacing(12);
    // Both ends must be present, because the texts below dereference each of them. Whether there
    // is enough data was decided in the analysis; this code only looks at the result.
    if (!a.best || !a.worst) {
        box->addWidget(dimText(
            [] {
                return L10n::tr("Ainda sem diferença clara entre as posições (precisa de 2 ataques em pelo menos duas).",
                                "No clear difference between slotList yet (needs 2 attacks in at least two).",
                                "Aún sin diferencia clara entre posiciones (necesita 2 ataques en al menos dos).");
            },
            12));
    } else {
        // Copied out of the analysis for the label functions, which may run after the reference
        // passed in has ended.
        const SlotStats best = *a.best;
        const SlotStats worst = *a.worst;
        const qint64 teamSize = a.teamSize;
        box->addWidget(orderText(
            [best, teamSize] {
                return slotLine("Rende mais em %1: 3★ %2 (%3), %4★ de média.", "Best in %1: 3★ %2 (%3), %4★ on average.",
                                "Rinde más en %1: 3★ %2 (%3), %4★ de media.", best, teamSize);
            },
            []() -> const TextStyle & { return Hub::body(12.5, Hub::good()); }));
        box->addSpacing(4);
        box->addWidget(orderText(
            [worst, teamSize] {
                return slotLine("Cai em %1: 3★ %2 (%3), %4★ de média.", "Drops in %1: 3★ %2 (%3), %4★ on average.",
                                "Baja en %1: 3★ %2 (%3), %4★ de media.", worst, teamSize);
            },
            []() -> const TextStyle & { return Hub::body(12.5, Hub::bad()); }));
        box->addSpacing(8);
        // The tip is about the worst slot, not the best, as it follows the line saying where the
        // player's results drop.
        auto *tip = dimText([slot = worst.slot, teamSize] { return AttackOrder::tipFor(slot, teamSize); }, 12);
        tip->setObjectName(QStringLiteral("order_tip"));
        box->addWidget(tip);
    }
    // The overall figures cover the subtitle, so it is shown even when no best and worst slot
    // could be named.
    const SlotStats overall = a.overall;
    return orderCard(QStringLiteral("emoji_events_rounded"), [] { return Hub::accent(); },
                     [] { return L10n::tr("Onde você ataca melhor", "Where you attack best", "Dónde atacas mejor"); },
                     [overall, wars = a.wars, teamSize = a.teamSize] {
                         return L10n::tr("%1 ataques em %2 guerras %3 · 3★ %4 no geral.",
                                         "%1 attacks in %2 %3 wars · 3★ %4 overall.",
                                         "%1 ataques en %2 guerras %3 · 3★ %4 en general.")
                             .arg(QString::number(overall.attacks), QString::number(wars),
                                  attack_order::formatLabel(teamSize),
                                  attack_order::rateText(attack_order::rate(overall)));
                     },
                     body, QStringLiteral("order_highlight"));
}

} // namespace attack_order_cards
