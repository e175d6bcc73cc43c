/*
 * Shows one side of the recent battles, attacks or defences, as a paged list inside a card. The
 * functions in battles_card filter the list, do the page arithmetic and build the texts without
 * touching a widget. BattlesCard keeps the whole battle list and the wanted page, and rebuild
 * turns them into rows, an empty note or a pager, replacing the previous content. New battles and
 * page changes both end in rebuild, so the rows are not updated in place.
 */
#include "ui/ranked/battles_card.h"

#include "core/l10n.h"
#include "data/ranked/ranked_cycle.h"
#include "ui/accounts/tag_copy_chip.h"
#include "ui/components/sword_icons.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "services/ranked/ranked_formats.h"
#include "ui/ranked/ranked_shared.h"
#include "ui/widgets/text_label.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace ranked_league_screen {

namespace battles_card {

// The two flags are opposites, so "not equal" picks attacks when defense is false and defences
// when it is true. The order of the battles is kept.
QList<RankedBattle> listed(const QList<RankedBattle> &battles, bool defense)
{
    QList<RankedBattle> out;
    for (const RankedBattle &b : battles) {
        if (b.attack != defense)
            out.append(b);
    }
    return out;
}

// Rounds up: 11 battles at 5 to a page give (11 + 4) / 5 = 3 pages. An empty list has 0 pages, not
// 1; perPage must be above zero.
int pageCount(int listed, int perPage)
{
    return listed <= 0 ? 0 : (listed + perPage - 1) / perPage;
}

// Brings a wanted page into range when the list has become shorter: index 5 with 3 pages gives 2.
// Without pages it gives 0, since clamp needs an upper bound that is not below the lower one.
int shownPage(int index, int pages)
{
    return pages <= 0 ? 0 : std::clamp(index, 0, pages - 1);
}

// Two stars and 87 give "★★☆ 87%". Holding the stars within 0 to 3 keeps the count of empty stars
// from going negative.
QString resultText(qint64 stars, qint64 destruction)
{
    const int s = int(std::clamp<qint64>(stars, 0, 3));
    return QString(s, QChar(0x2605)) + QString(3 - s, QChar(0x2606)) + QLatin1Char(' ') + QString::number(destruction) +
           QLatin1Char('%');
}

QString trophiesText(const RankedBattle &b)
{
    return (b.trophiesEstimated ? QString(QChar(0x2248)) : QString()) + signedNum(b.trophies);
}

QString opponentLine(const RankedBattle &b)
{
    // A missing name and an empty one are treated alike: the tag takes its place.
    QString line = b.opponentName.value_or(QString());
    if (line.isEmpty())
        line = b.opponentTag;
    if (b.opponentTownHallLevel) {
        const QString lang = L10n::lang();
        // Any language other than English and Spanish gets the Portuguese abbreviation.
        const QString abbreviation = lang == QStringLiteral("en")   ? QStringLiteral("TH")
                                     : lang == QStringLiteral("es") ? QStringLiteral("AH")
                                                                    : QStringLiteral("CV");
        line += QStringLiteral(" · ") + abbreviation + QLatin1Char(' ') + QString::number(*b.opponentTownHallLevel);
    }
    return line;
}

// Either part can be missing; with neither the result is empty, and battleRow then adds no label
// for it.
QString detailLine(const RankedBattle &b)
{
    QStringList parts;
    if (b.timestamp) {
        // The division by 1000 turns the stored value into the milliseconds Qt expects, so the
        // timestamp is read as microseconds: 1500999 becomes 1500. The time is shown in the user's
        // own zone.
        parts << QDateTime::fromMSecsSinceEpoch(ranked_cycle::floorDiv(*b.timestamp, 1000))
                     .toLocalTime()
                     .toString(QStringLiteral("dd/MM HH:mm"));
    }
    if (b.armyLabel && !b.armyLabel->isEmpty())
        parts << *b.armyLabel;
    return parts.join(QStringLiteral(" · "));
}

QString title()
{
    return L10n::tr("Batalhas recentes", "Recent battles", "Batallas recientes");
}

QString subtitle()
{
    return L10n::tr("Só batalhas da liga atual. \"≈\" = troféus calculados pela fórmula: sem o log do grupo (na Lenda I "
                    "é sempre assim).",
                    "Current league battles only. \"≈\" = trophies computed by the formula: no league group log "
                    "(always the case in Legend I).",
                    "Solo batallas de la liga actual. \"≈\" = trofeos calculados por la fórmula: sin el registro del "
                    "grupo (siempre en Leyenda I).");
}

QString emptyText(bool defense)
{
    return defense ? L10n::tr("Nenhuma defesa nesta liga ainda.", "No defenses in this league yet.",
                              "Aún no hay defensas en esta liga.")
                   : L10n::tr("Nenhum ataque nesta liga ainda.", "No attacks in this league yet.",
                              "Aún no hay ataques en esta liga.");
}

} // namespace battles_card

namespace {

constexpr qreal kKindIcon = 18;

// The 18-px kind mark: the sword in accent for an attack, the rounded shield in info for a defence.
class KindIcon : public QWidget {
public:
    KindIcon(bool attack, QWidget *parent) : QWidget(parent), m_attack(attack)
    {
        setFixedSize(int(kKindIcon), int(kKindIcon));
        // The colours are fetched while painting, so a repaint is enough to take on a new palette.
        connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_attack)
            sword_icons::paintGrid(p, QRectF(rect()), Hub::accent());
        else
            icons::paint(p, QRectF(rect()), QStringLiteral("shield"), Hub::info(), kKindIcon);
    }

private:
    bool m_attack;
};

// Fixes the label to one line and centres it vertically; align supplies just the horizontal part.
TextLabel *oneLine(const QString &text, TextLabel::StyleFn style, QWidget *parent, Qt::Alignment align = Qt::AlignLeft)
{
    auto *label = new TextLabel({}, std::move(style), parent);
    label->setText(text);
    label->setMaxLines(1);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

// Builds the row as a child of parent, so deleting the parent's content removes it with its
// labels. The row does not follow later changes to the battle.
QWidget *battleRow(const RankedBattle &b, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("ranked-battle-row"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(0);
    line->addWidget(new KindIcon(b.attack, row), 0, Qt::AlignVCenter);
    line->addSpacing(10);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    // std::cref lets the lambda hand on a reference to the style; a plain return would deduce a
    // copy.
    middle->addWidget(oneLine(battles_card::opponentLine(b), [] { return std::cref(Hub::title(12)); }, row));
    if (!b.opponentTag.isEmpty())
        middle->addWidget(new TagCopyChip(b.opponentTag, std::nullopt, false, row), 0, Qt::AlignLeft);
    const QString detail = battles_card::detailLine(b);
    if (!detail.isEmpty())
        middle->addWidget(oneLine(detail, [] { return std::cref(Hub::body(12, Hub::textDim(), 500)); }, row));
    // The middle column takes all spare width and the result column keeps its natural size, which
    // holds the results at the right edge.
    line->addLayout(middle, 1);
    line->addSpacing(8);
    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    right->addWidget(oneLine(battles_card::resultText(b.stars, b.destruction),
                             [] { return std::cref(Hub::title(12)); }, row, Qt::AlignRight));
    right->addWidget(oneLine(battles_card::trophiesText(b), [] { return std::cref(Hub::body(12, Hub::text(), 500)); }, row,
                             Qt::AlignRight));
    line->addLayout(right, 0);
    // Has to come after addLayout, as setAlignment finds only layouts that are already in the
    // line.
    line->setAlignment(right, Qt::AlignVCenter);
    return row;
}

} // namespace

BattlesCard::BattlesCard(QList<RankedBattle> battles, bool defense, QWidget *parent)
    : QWidget(parent), m_battles(std::move(battles)), m_defense(defense), m_body(new QWidget)
{
    // Body and column must exist before rebuild runs at the end of the constructor, as it adds the
    // content to them.
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(0, 0, 0, 0);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new Card({[] { return battles_card::title(); }, [] { return battles_card::subtitle(); }, m_body, {},
                               {}, false, false, {}}));
    rebuild();
}

// Leaves m_page alone: the reader stays on the same page if it still exists, and rebuild limits it
// otherwise.
void BattlesCard::setBattles(QList<RankedBattle> battles)
{
    m_battles = std::move(battles);
    rebuild();
}

int BattlesCard::pages() const
{
    return battles_card::pageCount(int(battles_card::listed(m_battles, m_defense).size()));
}

// Follows m_page at once, so after a pager click it can name the new page shortly before the
// queued rebuild shows it.
int BattlesCard::shownPage() const
{
    return battles_card::shownPage(m_page, pages());
}

void BattlesCard::rebuild()
{
    // Deleting the widget also takes it out of its layout and deletes the rows and the pager
    // inside it, so m_pager is cleared to leave no stale pointer.
    delete m_content;
    m_pager = nullptr;
    m_content = new QWidget(m_body);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_column->addWidget(m_content);
    const QList<RankedBattle> list = battles_card::listed(m_battles, m_defense);
    const int count = battles_card::pageCount(int(list.size()));
    // The limited page stays local and m_page keeps the wanted one, so a list that shrinks and
    // grows again returns to the earlier page.
    const int page = battles_card::shownPage(m_page, count);
    const int from = page * battles_card::kPerPage;
    // The last page can be partly filled: with 5 to a page and 11 battles, page index 2 starts at
    // 10 and has 1 row. An empty list gives 0 and leads to the note.
    m_rows = std::max(0, std::min<int>(battles_card::kPerPage, int(list.size()) - from));
    if (m_rows == 0) {
        // A local copy lets the lambda capture the flag by value, so it does not depend on the
        // card.
        const bool defense = m_defense;
        column->addWidget(new Empty([defense] { return battles_card::emptyText(defense); }, m_content));
        return;
    }
    for (int i = 0; i < m_rows; ++i)
        column->addWidget(battleRow(list[from + i], m_content));
    if (count > 1) {
        column->addSpacing(8);
        auto *pager = new Pager(page, count, [this](int next) {
            // rebuild reads m_page, so it is set before the call is queued. With the card as
            // context, Qt drops the queued call if the card is destroyed first.
            m_page = next;
            // The pager's button is still running its click: rebuild after it returns.
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        }, m_content);
        m_pager = pager;
        column->addWidget(pager);
    }
}

} // namespace ranked_league_screen
