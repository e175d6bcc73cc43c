/*
 * Builds the widget column for a ranking of armies, and opens or shares an army from its code.
 * Control runs downwards: armies makes one card per group, groupDetails fills an expandable card,
 * and armyDetails lays out the chips and buttons of the group's first variation. The buttons end
 * in openArmy and shareArmy, which the rows of the other variations also call. The builders keep
 * no shared state: each returns a new widget without a parent, which the caller must put in a
 * layout or another widget. Click handlers hold copies of the code and label, since they run long
 * after the building function has returned.
 */
#include "ui/community/community_armies.h"

#include "core/l10n.h"
#include "platform/text_share.h"
#include "services/usage/usage.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/community/community_pages.h"
#include "ui/components/entrance.h"
#include "ui/design/hub.h"
#include "ui/ranked/army_change_list.h"
#include "ui/ranked/army_usage_list.h"
#include "ui/ranked/rank_widgets.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <exception>

namespace community_armies {

using community_rules::ArmyRanking;

namespace {

// One chip: body 12 w500 in text on surfaceHi, 10-px corners, 8 × 4 inside.
class ArmyChip : public QWidget {
public:
    // The fixed policy holds the chip at its sizeHint, so the flow layout can't stretch it and the
    // text keeps its padding.
    explicit ArmyChip(QString text) : m_text(std::move(text)) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    QString text() const { return m_text; }
    QSize sizeHint() const override
    {
        const QSizeF s = measureText(Hub::body(12, Hub::text(), 500), m_text);
        // Rounded up before the padding is added, so a fraction of a pixel never cuts the text:
        // 41.3 × 14.2 gives 42 + 16 = 58 by 15 + 8 = 23.
        return {int(std::ceil(s.width())) + 16, int(std::ceil(s.height())) + 8};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::surfaceHi());
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        // The insets take back the 16 and 8 pixels that sizeHint added. The text style must stay
        // the same in both places, or the measured size no longer fits what is drawn.
        drawText(p, QRectF(rect()).adjusted(8, 4, -8, -4), Hub::body(12, Hub::text(), 500), m_text,
                 Qt::AlignLeft | Qt::AlignVCenter);
    }

private:
    QString m_text;
};

// A 16-px band with a 1-px outline rule across its middle.
class GroupDivider : public QWidget {
public:
    GroupDivider() { setFixedHeight(16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // A 1-px rule from 7.5 to 8.5 has its centre at 8, half of the fixed height of 16.
        p.fillRect(QRectF(0, 7.5, width(), 1), Hub::outline());
    }
};

// The label's function returns the string captured here, so the text stays as it was when the
// widget was built.
TextLabel *fixed(const QString &value, TextLabel::StyleFn style)
{
    return new TextLabel([value] { return value; }, std::move(style));
}

// Margins and spacing are zeroed so that the gaps come only from the explicit addSpacing calls and
// the margins a caller sets afterwards.
QVBoxLayout *column(QWidget *owner)
{
    auto *col = new QVBoxLayout(owner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    return col;
}

// An empty list adds neither title nor spacing, so callers can pass every category without
// checking it first.
void addGroup(QVBoxLayout *col, const QString &title, const QStringList &chips)
{
    if (chips.isEmpty())
        return;
    col->addSpacing(8);
    col->addWidget(fixed(title, [] { return std::cref(Hub::caption()); }));
    col->addSpacing(4);
    auto *wrap = new QWidget;
    auto *flow = new FlowLayout(6, 6, wrap);
    for (const QString &c : chips)
        flow->addWidget(new ArmyChip(c));
    col->addWidget(wrap);
}

QWidget *actionButton(const QString &icon, TextButton::TextFn label, std::function<void(QWidget *)> onClick,
                      const QString &name)
{
    auto *button = new TextButton(std::move(label), [] { return std::cref(Hub::title(13)); });
    button->setIcon(icon, 16);
    button->setColorSource([] { return Hub::accent(); });
    button->setObjectName(name);
    // The button is also the connection's context, so the handler goes away with it. It hands
    // itself to onClick as the origin of the action; onClick must not be empty, as calling an
    // empty std::function throws.
    QObject::connect(button, &TextButton::clicked, button, [button, onClick] { onClick(button); });
    return button;
}

// Passed as a function rather than a string, so the wording is looked up on each call.
QString copyLabel()
{
    return L10n::tr("Copiar exército no jogo", "Copy army in game", "Copiar ejército en el juego");
}

} // namespace

void openArmy(const QString &code)
{
    ranked_league_screen::openArmyLink(armyLink(code));
}

// The label has three cases. Without a value, it is looked up by parsing the code, and stays unset
// if that fails; with text, it is used as given; an empty string still counts as given, so the
// code is not parsed.
void shareArmy(QWidget *origin, const QString &code, std::optional<QString> label)
{
    Q_UNUSED(origin); // the desktop share stand-in opens no sheet at a position
    try {
        if (!label) {
            if (const std::optional<ParsedArmy> army = parseArmyCode(std::optional<QString>(code)))
                label = army->label();
        }
        // Counted before the share call, so an attempt that then throws is counted too.
        Usage::instance().action(QStringLiteral("share"), QStringLiteral("other"));
        TextShare::current().share(community_rules::armyShareText(code, label), label.value_or(QString()));
    } catch (const std::exception &e) {
        qDebug() << "Falha ao compartilhar o exército: " << e.what();
    }
}

QWidget *armyDetails(const ParsedArmy &army, const QString &code)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("community_army_details"));
    auto *col = column(box);
    QStringList heroes;
    for (const ParsedHero &h : army.heroes)
        heroes.append(community_rules::heroChip(h));
    QStringList troops;
    for (const ParsedItem &t : army.troopsByWeight())
        troops.append(community_rules::itemChip(t));
    QStringList spells;
    for (const ParsedItem &s : army.spells)
        spells.append(community_rules::itemChip(s));
    QStringList castle;
    for (const ParsedItem &t : army.clanCastleTroops)
        castle.append(community_rules::itemChip(t));
    // Castle spells go into the same list, after the troops, so both appear under one title.
    for (const ParsedItem &s : army.clanCastleSpells)
        castle.append(community_rules::itemChip(s));
    addGroup(col, L10n::tr("Heróis", "Heroes", "Héroes"), heroes);
    addGroup(col, L10n::tr("Tropas", "Troops", "Tropas"), troops);
    addGroup(col, L10n::tr("Feitiços", "Spells", "Hechizos"), spells);
    addGroup(col, L10n::tr("Castelo do clã", "Clan castle", "Castillo del clan"), castle);

    auto *actions = new QWidget;
    auto *flow = new FlowLayout(16, 0, actions);
    flow->addWidget(actionButton(QStringLiteral("content_copy"), &copyLabel, [code](QWidget *) { openArmy(code); },
                                 QStringLiteral("community_army_copy")));
    // Taken now as a plain string, so shareArmy receives a label that is set and does not parse
    // the code again.
    const QString label = army.label();
    flow->addWidget(actionButton(QStringLiteral("share"),
                                 [] { return L10n::tr("Compartilhar", "Share", "Compartir"); },
                                 [code, label](QWidget *origin) { shareArmy(origin, code, label); },
                                 QStringLiteral("community_army_share")));
    col->addSpacing(4);
    col->addWidget(actions);
    return box;
}

// The group needs at least one variation, because first() on an empty list is invalid. A group
// with a single variation shows just its details, without the heading, statistics or list of
// changes.
QWidget *groupDetails(const ArmyGroup &group, bool mostUsed)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("community_group_details"));
    auto *col = column(box);
    col->setContentsMargins(0, 6, 0, 0);
    const ArmyVariation &first = group.variations.first();
    if (group.hasVariations()) {
        col->addSpacing(6);
        col->addWidget(fixed(mostUsed ? L10n::tr("A mais usada", "The most used", "La más usada")
                                      : L10n::tr("A de melhor taxa de 3★", "The best 3★ rate", "La de mejor tasa de 3★"),
                             [] { return std::cref(Hub::caption(Hub::accent())); }));
        col->addWidget(fixed(community_rules::variationStats(first.entry), [] { return std::cref(Hub::body(11)); }));
    }
    // Without a parsed army there are no chips and no copy or share buttons for this variation.
    if (first.army)
        col->addWidget(armyDetails(*first.army, first.entry.shareCode));
    if (!group.hasVariations())
        return box;
    col->addWidget(new GroupDivider);
    col->addWidget(fixed(L10n::tr("O que muda nas outras", "What changes in the others", "Qué cambia en las otras"),
                         [] { return std::cref(Hub::caption(Hub::accent())); }));
    // Starts at 1 because variation 0 is shown in full above: with three variations, the rows are
    // for 1 and 2.
    for (qsizetype k = 1; k < group.variations.size(); ++k) {
        const ArmyVariation &v = group.variations[k];
        col->addSpacing(10);
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(fixed(community_rules::variationStats(v.entry), [] { return std::cref(Hub::body(11, Hub::text())); }),
                       1);
        const QString code = v.entry.shareCode;
        auto *copy = new CardIconButton(QStringLiteral("content_copy"), &copyLabel, [code] { openArmy(code); });
        copy->setObjectName(QStringLiteral("community_variation_copy"));
        row->addWidget(copy, 0, Qt::AlignVCenter);
        // Stays unset when the variation has no parsed army; the share handler then passes an
        // empty string, which keeps shareArmy from trying to parse the code.
        const std::optional<QString> label = v.army ? std::optional<QString>(v.army->label()) : std::nullopt;
        CardIconButton *share = nullptr;
        share = new CardIconButton(QStringLiteral("share"),
                                   [] { return L10n::tr("Compartilhar exército", "Share army", "Compartir ejército"); },
                                   [code, label] {
                                       // A variation that does not parse shares its link alone.
                                       shareArmy(nullptr, code, label ? label : std::optional<QString>(QString()));
                                   });
        share->setObjectName(QStringLiteral("community_variation_share"));
        row->addWidget(share, 0, Qt::AlignVCenter);
        col->addLayout(row);
        col->addWidget(new army_change_list::ArmyChangeList(v.changes));
    }
    return box;
}

// The heading is added in either case; an empty ranking gets its note in place of cards.
QWidget *armies(const ArmyRanking &ranking)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("community_armies"));
    auto *col = column(box);
    col->addWidget(community_pages::heading(ranking.title, ranking.subtitle));
    if (ranking.groups.isEmpty()) {
        col->addWidget(community_pages::emptyNote(ranking.emptyNote));
        return box;
    }
    for (int i = 0; i < ranking.groups.size(); ++i) {
        const ArmyGroup &group = ranking.groups[i];
        const community_rules::ArmyCard card = community_rules::armyCard(ranking, i);
        rank_widgets::ArmyRankCard::Fields fields;
        // Built from the group's rank, not the loop index, and used again below as the object
        // name.
        fields.key = QStringLiteral("community_army_") + QString::number(group.rank);
        fields.rank = card.rank;
        fields.title = card.label;
        fields.summary = card.summary;
        fields.value = card.value;
        fields.unit = card.unit;
        fields.share = card.share;
        fields.summaryLines = 1;
        // Details are built up front for expandable cards alone; the others get a null pointer.
        QWidget *details = card.expandable ? groupDetails(group, ranking.mostUsed) : nullptr;
        auto *rankCard = new rank_widgets::ArmyRankCard(fields, details);
        rankCard->setObjectName(fields.key);
        col->addWidget(new Entrance(i, rankCard));
    }
    return box;
}

} // namespace community_armies
