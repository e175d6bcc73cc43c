/*
 * Builds the cards of a war recap as widget trees: the result, the standout member, the player's
 * own war and the top scorers. A card function takes plain war data, has the model helpers derive
 * words, tones and figures, and stacks labels and painted boxes in one column. Text is copied in
 * while building, so a changed war needs a new card. The cards and the small pieces they share
 * come back without a parent, so the caller has to place them in a layout or delete them. Nothing
 * is kept between calls.
 */
#include "ui/hub/war_recap_cards.h"

#include "core/format.h"
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "services/hub/war_recap_model.h"
#include "ui/components/fit_text.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/hub/hub_tones.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace war_recap_screen {

namespace {

constexpr int kRecapStatPad = 12;
constexpr qreal kRecapStatRadius = 16;
constexpr qreal kRecapPanelRadius = 20;
constexpr qreal kRecapAttackRadius = 18;
constexpr int kRecapCardGap = 12;
// Used for both the fixed width and the paint positions of the star row; the two have to agree or
// the last star is cut off.
constexpr int kRecapStarGap = 2;
// Low enough for the backdrop star to stay behind the text that the result card lays over it.
constexpr qreal kRecapBackdropOpacity = 0.07;
constexpr qreal kRecapTileSide = 64;

using StyleFn = TextLabel::StyleFn;

// The text is copied into the closure, so the label does not depend on the caller's string staying
// alive. A maxLines of 0 keeps TextLabel's own default instead of setting a limit. Top alignment
// is always added, so callers pass only the horizontal part and centre vertically through the
// layout.
TextLabel *recapLabel(const QString &text, StyleFn style, Qt::Alignment align = Qt::AlignLeft, int maxLines = 0)
{
    auto *label = new TextLabel([text] { return text; }, std::move(style));
    label->setAlignment(align | Qt::AlignTop);
    if (maxLines > 0)
        label->setMaxLines(maxLines);
    return label;
}

// Passing the host to the constructor installs the layout on it, so the host must not have a
// layout yet. The margins are set even when 0, because Qt would otherwise use the style's default
// margins.
QVBoxLayout *recapColumn(QWidget *host, int spacing, int margin = 0)
{
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    return column;
}

// The row starts without a parent. It has to be handed to addLayout of another layout, which then
// owns it and gives its widgets their parent.
QHBoxLayout *recapRow(int spacing)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// Boxes side by side with equal widths.
QHBoxLayout *recapStatRow(const QList<QWidget *> &boxes)
{
    // The same stretch of 1 for each box divides the width evenly. The boxes get a parent only
    // once the caller adds this row to a layout that is installed on a widget.
    auto *row = recapRow(10);
    for (QWidget *box : boxes)
        row->addWidget(box, 1);
    return row;
}

// Three painted stars.
class RecapStarRow : public QWidget {
public:
    // The count is clamped here, so painting and count() can rely on 0 to 3 whatever the caller
    // passed.
    RecapStarRow(int count, qreal size) : m_count(std::clamp(count, 0, 3)), m_size(size)
    {
        setObjectName(QStringLiteral("recap-stars"));
        // Three stars and the two gaps between them: a size of 20 gives 3 * 20 + 2 * 2 = 64 by 20
        // pixels. Rounding up keeps a fractional size from clipping the last star.
        setFixedSize(int(std::ceil(3 * size + 2 * kRecapStarGap)), int(std::ceil(size)));
    }
    int count() const { return m_count; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The tone depends on the whole count, so the filled stars of a row share one colour. It
        // is looked up at each paint rather than stored.
        const QColor on = toneColor(starsTone(m_count));
        for (int i = 0; i < 3; ++i) {
            // With a size of 20 the stars start at 0, 22 and 44, and the last one ends at 64, the
            // width set in the constructor.
            const QRectF box(i * (m_size + kRecapStarGap), 0, m_size, m_size);
            // Stars below the count are filled in the tone, the rest in faint white. A count of 2
            // colours indexes 0 and 1 and leaves index 2 faint.
            icons::paint(p, box, QStringLiteral("star_rounded"), i < m_count ? on : recapWhite(0.24), m_size);
        }
    }

private:
    int m_count;
    qreal m_size;
};

// The result card's face: a large star glyph in the result colour at 7 % behind the lines.
class RecapResultFace : public QWidget {
public:
    explicit RecapResultFace(RecapResult result) : m_result(result) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor c = toneColor(recapResultTone(m_result));
        c.setAlphaF(float(kRecapBackdropOpacity));
        // The shorter edge sets the size, so the star is never cropped and is centred along the
        // longer one. On a 360 by 300 card the side is 300 and the star starts at x 30, y 0.
        const qreal side = std::min(width(), height());
        icons::paint(p, QRectF((width() - side) / 2, (height() - side) / 2, side, side), QStringLiteral("star_rounded"), c,
                     side);
    }

private:
    RecapResult m_result;
};

// A side of the result card: its stars over its name.
QWidget *recapSide(qint64 stars, const QString &name, qreal starsOpacity, qreal nameOpacity)
{
    auto *side = new QWidget;
    auto *column = recapColumn(side, 2);
    // Both colours are worked out once and captured by value, since the style functions outlive
    // this call.
    const QColor starColor = recapWhite(starsOpacity);
    const QColor nameColor = recapWhite(nameOpacity);
    column->addWidget(recapLabel(QString::number(stars),
                                 [starColor]() -> const TextStyle & { return Hub::number(78, starColor); },
                                 Qt::AlignHCenter, 1));
    column->addWidget(recapLabel(name, [nameColor]() -> const TextStyle & { return Hub::title(13, nameColor); },
                                 Qt::AlignHCenter, 2));
    return side;
}

} // namespace

// The light or dark base is chosen at the time of the call. A colour kept from an earlier call
// does not follow a later palette switch, so ask again after one.
QColor pageTint(const QColor &color)
{
    const QColor base = QColor::fromRgba(PaletteFlag::isLight() ? kDarkBaseLight : kDarkBaseDark);
    return mixColors(base, color, kTintShare);
}

QColor pageTint(HubTone tone)
{
    return pageTint(toneColor(tone));
}

QColor recapWhite(qreal opacity)
{
    QColor c = QColor::fromRgba(kRecapWhite);
    c.setAlphaF(float(opacity));
    return c;
}

QColor recapBlack(qreal opacity)
{
    QColor c(Qt::black);
    c.setAlphaF(float(opacity));
    return c;
}

// One figure over its caption on a translucent black box. Without a colour the value is drawn in
// the plain recap white; callers pass one only to highlight a good result.
QWidget *stat(const QString &value, const QString &label, std::optional<QColor> color)
{
    auto *box = new PaintedBox([] { return recapBlack(0.30); }, kRecapStatRadius);
    box->setObjectName(QStringLiteral("recap-stat"));
    auto *column = recapColumn(box, 2, kRecapStatPad);
    const QColor valueColor = color.value_or(recapWhite());
    auto *fit = new FitText([value] { return value; }, [valueColor]() -> const TextStyle & {
        return Hub::number(22, valueColor);
    });
    fit->setObjectName(QStringLiteral("recap-stat-value"));
    fit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column->addWidget(fit);
    auto *text = recapLabel(label, [] () -> const TextStyle & { return Hub::body(11, recapWhite(0.70)); },
                            Qt::AlignHCenter, 2);
    text->setObjectName(QStringLiteral("recap-stat-label"));
    column->addWidget(text);
    return box;
}

QWidget *stars(int count, qreal size)
{
    return new RecapStarRow(count, size);
}

// Reads the clamped count back from a widget made by stars(). Null or any other widget gives -1,
// which cannot be confused with a row of zero stars. The row class has no Q_OBJECT macro, so this
// needs dynamic_cast and not qobject_cast.
int starRowCount(const QWidget *row)
{
    const auto *stars = dynamic_cast<const RecapStarRow *>(row);
    return stars ? stars->count() : -1;
}

QWidget *format(qint64 teamSize, const QString &modality)
{
    return recapLabel(formatLine(teamSize, modality), [] () -> const TextStyle & { return Hub::caption(Hub::info()); },
                      Qt::AlignHCenter, 1);
}

//   format line (caption, info)
//   result word (number 60, result colour)
//   [ stars 78 / clan name ]  ★ accent  [ opponent stars 78 at 54 % / name at 70 % ]
//   [ stat: destruction ] [ stat: 3★ attacks or star efficiency ]
QWidget *resultCard(const RecentClanWar &war)
{
    // Worked out once and used for the backdrop, the word and its colour, so the three cannot
    // disagree.
    const RecapResult result = recapResultOf(war);
    auto *card = new RecapResultFace(result);
    card->setObjectName(QStringLiteral("recap-result"));
    auto *column = recapColumn(card, kRecapCardGap);
    column->addWidget(format(war.teamSize, war.modality));
    // Captured as a value by the word's style and therefore fixed for the life of the card, while
    // the backdrop looks its tone up at each paint.
    const QColor resultColor = toneColor(recapResultTone(result));
    auto *word = recapLabel(recapResultLabel(result),
                            [resultColor]() -> const TextStyle & { return Hub::number(60, resultColor); },
                            Qt::AlignHCenter, 1);
    word->setObjectName(QStringLiteral("recap-result-word"));
    column->addWidget(word);

    auto *sides = recapRow(8);
    // Both sides get a stretch of 1 and the star between them gets 0, so the spare width is shared
    // evenly. The opponent's lower opacities make the own side stand out whatever the result.
    sides->addWidget(recapSide(war.stars, ownSideName(war), 1.0, 1.0), 1);
    auto *between = new GlyphIcon(QStringLiteral("star_rounded"), 28, [] { return Hub::accent(); });
    between->setObjectName(QStringLiteral("recap-result-star"));
    sides->addWidget(between, 0, Qt::AlignVCenter);
    sides->addWidget(recapSide(war.opponentStars, opponentSideName(war), 0.54, 0.70), 1);
    column->addLayout(sides);

    // The value and its label come from the model as a pair, so the caption always fits the figure
    // that was chosen.
    const ResultStat second = resultSecondStat(war);
    column->addLayout(recapStatRow({stat(Format::percent(war.avgDestruction), destructionLabel(war)),
                                    stat(second.value, second.label)}));
    return card;
}

//   "War standout" (caption, accent)
//   ┌ black, radius 20 ───────────────────────────────┐
//   │ N★ (number 56, gold)                  [initial] │  tile: gold, number 42 in onGold
//   │ TH 14 · #3 (caption, onBandDim)                 │
//   │ name (number 34, onBand, two lines)             │
//   │ That's you! (title 14, gold)                    │
//   │ sentence (body 15, line height 1.4, onBandDim)  │
//   └─────────────────────────────────────────────────┘
//   [ per attack ] [ destruction ] [ avg. time ]
QWidget *standoutCard(const ClanWarMemberPerformance &member, bool isYou)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("recap-standout"));
    auto *column = recapColumn(card, kRecapCardGap);
    column->addWidget(recapLabel(L10n::tr("Destaque da guerra", "War standout", "Destacado de la guerra"),
                                 [] () -> const TextStyle & { return Hub::caption(Hub::accent()); }));

    auto *panel = new PaintedBox([] { return QColor(Qt::black); }, kRecapPanelRadius);
    auto *inner = recapColumn(panel, 8, 18);
    // The left part takes all spare width and the tile keeps its fixed size, so a long caption
    // cannot squeeze the initial.
    auto *top = recapRow(12);
    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(recapLabel(QString::number(member.stars) + QStringLiteral("★"),
                               [] () -> const TextStyle & { return Hub::number(56, Hub::gold()); }, Qt::AlignLeft, 1));
    left->addWidget(recapLabel(standoutCaption(member), [] () -> const TextStyle & { return Hub::caption(Hub::onBandDim()); },
                               Qt::AlignLeft, 1));
    top->addLayout(left, 1);
    auto *tile = new PaintedBox([] { return Hub::gold(); }, 14);
    tile->setFixedSize(int(kRecapTileSide), int(kRecapTileSide));
    auto *tileBox = recapColumn(tile, 0);
    auto *initial = recapLabel(initialOf(member.name), [] () -> const TextStyle & {
        return Hub::number(42, Hub::onGold());
    }, Qt::AlignHCenter, 1);
    initial->setObjectName(QStringLiteral("recap-initial"));
    // Equal stretches above and below centre the initial vertically; the label itself is always
    // top-aligned.
    tileBox->addStretch(1);
    tileBox->addWidget(initial);
    tileBox->addStretch(1);
    top->addWidget(tile, 0, Qt::AlignTop);
    inner->addLayout(top);
    auto *name = recapLabel(member.name, [] () -> const TextStyle & { return Hub::number(34, Hub::onBand()); },
                            Qt::AlignLeft, 2);
    name->setObjectName(QStringLiteral("recap-standout-name"));
    inner->addWidget(name);
    // The flag adds only this line. The figures and the sentence are the same for every viewer.
    if (isYou) {
        auto *you = recapLabel(L10n::tr("É você!", "That's you!", "¡Eres tú!"),
                               [] () -> const TextStyle & { return Hub::title(14, Hub::gold()); });
        you->setObjectName(QStringLiteral("recap-thats-you"));
        inner->addWidget(you);
    }
    inner->addWidget(recapLabel(standoutSentence(member), [] () -> const TextStyle & {
        return Hub::body(15, Hub::onBandDim(), 500, 1.4);
    }));
    column->addWidget(panel);

    // The rounded figure is both shown and compared, so the green highlight appears exactly when
    // the box reads 3★. Otherwise nullopt leaves the value white.
    const int perAttack = starsPerAttack(member.stars, member.attacks);
    column->addLayout(recapStatRow(
        {stat(QString::number(perAttack) + QStringLiteral("★"), L10n::tr("por ataque", "per attack", "por ataque"),
              perAttack == 3 ? std::optional<QColor>(Hub::good()) : std::nullopt),
         stat(Format::percent(member.destruction), L10n::tr("destruição", "destruction", "destrucción")),
         stat(Format::duration(double(member.durationSeconds)), L10n::tr("tempo médio", "avg. time", "tiempo medio"))}));
    return card;
}

//   "Your war" (caption, info)
//   player name (number 36, white, two lines)
//   one box per attack [★★☆  71% · 02:10 · on #4]   or the red notice, or one summary row
//   [ attacks made ] [ defence ]
QWidget *youCard(const RecentPlayerWar &war, const QString &name)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("recap-you"));
    auto *column = recapColumn(card, kRecapCardGap);
    column->addWidget(recapLabel(L10n::tr("Sua guerra", "Your war", "Tu guerra"),
                                 [] () -> const TextStyle & { return Hub::caption(Hub::info()); }));
    column->addWidget(recapLabel(name, [] () -> const TextStyle & { return Hub::number(36, recapWhite()); },
                                 Qt::AlignLeft, 2));

    // Builds one box with star icons on the left and a line of text taking the rest. Attacks with
    // details and the summary row share it, so both look alike.
    auto attackRow = [](int count, const QString &text) {
        auto *box = new PaintedBox([] { return recapBlack(0.30); }, kRecapAttackRadius);
        box->setObjectName(QStringLiteral("recap-attack"));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        row->addWidget(stars(count), 0, Qt::AlignVCenter);
        row->addWidget(recapLabel(text, [] () -> const TextStyle & { return Hub::title(14, recapWhite()); },
                                  Qt::AlignLeft, 1),
                       1, Qt::AlignVCenter);
        return box;
    };
    // The order of the cases matters: no attacks gives the notice even if details exist, details
    // give a row per attack, and attacks without details fall back to one summary row.
    if (war.attacks == 0) {
        auto *none = recapLabel(L10n::tr("Você não atacou nesta guerra.", "You did not attack in this war.",
                                         "No atacaste en esta guerra."),
                                [] () -> const TextStyle & { return Hub::title(17, Hub::bad()); });
        none->setObjectName(QStringLiteral("recap-no-attack"));
        column->addWidget(none);
    } else if (!war.attackDetails.isEmpty()) {
        // The clamp runs on the 64-bit value before the cast, so an out-of-range number cannot
        // wrap while being narrowed to int.
        for (const WarAttackDetail &attack : war.attackDetails)
            column->addWidget(attackRow(int(std::clamp<qint64>(attack.stars, 0, 3)), attackLine(attack)));
    } else {
        // The icons show the stars per attack, because a row holds at most three, while the text
        // shows the total. Five stars from two attacks therefore read 5★ beside icons for the
        // per-attack figure.
        column->addWidget(attackRow(starsPerAttack(war.stars, war.attacks),
                                    QString::number(war.stars) + QStringLiteral("★ · ") +
                                        Format::percent(war.avgDestruction)));
    }

    // Separates a base nobody attacked from one that was attacked and gave up nothing. Without
    // opponent attacks the box shows a dash; with one attack and no stars it shows a green 0★.
    const bool attacked = war.opponentAttacks != 0;
    // The defence counts as held up to two stars: 2★ given up is green, 3★ stays white.
    const bool held = war.opponentAttacks >= 1 && war.defenseStars <= 2;
    QWidget *defence =
        attacked ? stat(QString::number(war.defenseStars) + QStringLiteral("★"),
                        L10n::tr("cedidas na defesa", "given up on defense", "cedidas en defensa"),
                        held ? std::optional<QColor>(Hub::good()) : std::nullopt)
                 : stat(QStringLiteral("—"), L10n::tr("ninguém atacou sua vila", "nobody attacked your base",
                                                     "nadie atacó tu aldea"));
    column->addLayout(recapStatRow({stat(QString::number(war.attacks) + QLatin1Char('/') +
                                             QString::number(war.possibleAttacks),
                                         L10n::tr("ataques feitos", "attacks made", "ataques hechos")),
                                    defence}));
    return card;
}

//   "Top scorers" (caption, good)
//   "8 players attacked" (number 30, white)
//   ┌ white 5 %, the player's own row accent 16 % with a 1 px accent 50 % border ┐
//   │ 1  name (title 14)                      3★ (number 16, accent)   88% (body 12) │
//   └──────────────────────────────────────────────────────────────────────────────┘ × at most 6
QWidget *rosterCard(const RecentClanWar &war, const QString &tag)
{
    // A local ordered list that ends with this call. That is fine because the labels copy the
    // names and figures they show.
    const QList<ClanWarMemberPerformance> attackers = rosterOrder(war.members);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("recap-roster"));
    auto *column = recapColumn(card, 8);
    column->addWidget(recapLabel(L10n::tr("Quem mais somou", "Top scorers", "Quién más sumó"),
                                 [] () -> const TextStyle & { return Hub::caption(Hub::good()); }));
    // Counts the whole list, not the rows below it. With eight attackers and six rows it still
    // speaks of eight.
    auto *count = recapLabel(rosterCount(int(attackers.size())),
                             [] () -> const TextStyle & { return Hub::number(30, recapWhite()); }, Qt::AlignLeft, 2);
    count->setObjectName(QStringLiteral("recap-roster-count"));
    column->addWidget(count);
    column->addSpacing(4);
    // Limits the rows to the list's length, so a short list is never read past its end and an
    // empty one leaves only the two heading lines.
    const int shown = std::min<int>(kRosterRows, int(attackers.size()));
    for (int i = 0; i < shown; ++i) {
        const ClanWarMemberPerformance &m = attackers[i];
        // The player is marked only when among the shown rows; no extra row is added for a lower
        // place.
        const bool own = sameTag(m.tag, tag);
        PaintedBox::ColorFn fill = own ? PaintedBox::ColorFn([] {
            QColor c = Hub::accent();
            c.setAlphaF(0.16f);
            return c;
        })
                                       : PaintedBox::ColorFn([] { return recapWhite(0.05); });
        // Stays empty for the other rows, so only the player's own row is given a border colour.
        PaintedBox::ColorFn border;
        if (own) {
            border = [] {
                QColor c = Hub::accent();
                c.setAlphaF(0.5f);
                return c;
            };
        }
        auto *row = new PaintedBox(fill, 14, border, 1);
        row->setObjectName(own ? QStringLiteral("recap-roster-row-own") : QStringLiteral("recap-roster-row"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(14, 10, 14, 10);
        line->setSpacing(12);
        // The rank is the position in the ordered list, so two members with equal figures still
        // get different numbers.
        auto *rank = recapLabel(QString::number(i + 1),
                                [] () -> const TextStyle & { return Hub::number(16, recapWhite(0.60)); }, Qt::AlignLeft, 1);
        // A fixed width lines the names up. With the margin of 14 and the spacing of 12, each name
        // starts at 14 + 18 + 12 = 44 pixels, whatever the rank.
        rank->setFixedWidth(18);
        line->addWidget(rank, 0, Qt::AlignVCenter);
        auto *name = recapLabel(m.name, [] () -> const TextStyle & { return Hub::title(14, recapWhite()); },
                                Qt::AlignLeft, 1);
        name->setObjectName(QStringLiteral("recap-roster-name"));
        line->addWidget(name, 1, Qt::AlignVCenter);
        line->addWidget(recapLabel(QString::number(m.stars) + QStringLiteral("★"),
                                   [] () -> const TextStyle & { return Hub::number(16, Hub::accent()); }, Qt::AlignRight, 1),
                        0, Qt::AlignVCenter);
        auto *pct = recapLabel(Format::percent(m.destruction),
                               [] () -> const TextStyle & { return Hub::body(12, recapWhite(0.70)); }, Qt::AlignRight, 1);
        // Also fixed, so the star figures to its left end at the same place in each row, whether
        // the percentage is short or long.
        pct->setFixedWidth(40);
        line->addWidget(pct, 0, Qt::AlignVCenter);
        column->addWidget(row);
    }
    return card;
}

} // namespace war_recap_screen
