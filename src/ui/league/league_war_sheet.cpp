/*
 * Builds the sheet for one war: a scoreboard, a pair of tabs for the two sides, and a card listing
 * the members of the chosen side. The constructor settles which side stands left, and everything
 * after it relies on that choice: highlight, result, tab order and roster. Picking a tab replaces
 * only the roster card, while the scoreboard stays as first built. The helper functions return
 * widgets without a parent, which the layouts they are added to take over. A tap on a member
 * passes that member's tag to the caller's function.
 */
#include "ui/league/league_war_sheet.h"

#include "core/l10n.h"
#include "data/league/cwl_analyzer.h"
#include "ui/components/fit_text.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/text_style.h"
#include "ui/league/league_parts.h"
#include "ui/league/league_texts.h"
#include "ui/league/league_views.h"
#include "ui/nav/hub_sheet.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/tap_surface.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace clan_war_league_screen {

namespace {

// Whatever is neither in war nor in preparation reads as ended, so an undefined state would as
// well.
QString statusText(const CwlWar &war)
{
    if (war.isInWar())
        return L10n::tr("Em andamento", "In progress", "En curso");
    if (war.isPreparation())
        return L10n::tr("Preparação", "Preparation", "Preparación");
    return L10n::tr("Encerrada", "Ended", "Terminada");
}

QWidget *scoreTeam(const CwlWar &war, const CwlWarSide &side, bool highlight)
{
    auto *w = new QWidget;
    QVBoxLayout *l = column(w, 6);
    l->addWidget(new Badge(side.badge.value_or(QString()), side.clanLevel, 48), 0, Qt::AlignHCenter);
    // The written return type matters: a deduced one would return a copy of the style instead of a
    // reference to the one Hub hands out. The std::cref in the other labels serves the same
    // purpose.
    TextLabel *name = label(side.name, [highlight]() -> const TextStyle & {
        return Hub::title(14, highlight ? Hub::accent() : Hub::text());
    }, 2);
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->addWidget(name);
    TextLabel *detail = label(sideDetail(war, side), [] { return std::cref(Hub::body(11, Hub::textDim())); }, 1);
    detail->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->addWidget(detail);
    // Takes up spare height, so both teams stay aligned at the top when one name wraps to two
    // lines and the other does not.
    l->addStretch(1);
    return w;
}

// The left side is highlighted in text and bar only when ownWar is set; the right never is. The
// result is seen from the left side and is empty for a war between other clans.
QWidget *scoreboard(const CwlWar &war, const CwlWarSide &left, const CwlWarSide &right, bool ownWar,
                    std::optional<CwlResult> result)
{
    auto *body = new QWidget;
    QVBoxLayout *l = column(body, 14);
    auto *top = new QWidget;
    QBoxLayout *r = row(top, 8);
    r->addWidget(scoreTeam(war, left, ownWar), 1);
    auto *centre = new QWidget;
    // A first width only; it is set again below, once the status chip can be measured.
    centre->setFixedWidth(92);
    QVBoxLayout *c = column(centre, 6);
    // Before the war starts there is no score: "VS" in a smaller size replaces the stars, and the
    // balance bar is left out instead of showing an even split.
    const bool prep = war.isPreparation();
    const QString score = prep ? QStringLiteral("VS")
                               : QString::number(left.stars) + QStringLiteral(" – ") + QString::number(right.stars);
    auto *scoreText = new FitText([score] { return score; }, [prep]() -> const TextStyle & {
        return Hub::number(prep ? 22 : 30, Hub::text());
    });
    scoreText->setAlignment(Qt::AlignCenter);
    scoreText->setObjectName(QStringLiteral("war-score"));
    c->addWidget(scoreText);
    auto *status = new Chip(statusText(war), war.isInWar() ? Hub::info() : Hub::textDim());
    // The column widens rather than cut the status word ("Em andamento" needs about 100 px).
    centre->setFixedWidth(std::max(92, status->sizeHint().width()));
    c->addWidget(status, 0, Qt::AlignHCenter);
    // Only a decided result gets a chip. Live and pending would merely say again what the status
    // chip above already tells.
    if (result && (*result == CwlResult::win || *result == CwlResult::loss || *result == CwlResult::draw)) {
        auto *chip = new Chip(resultLabel(result), resultColor(result));
        chip->setObjectName(QStringLiteral("war-result"));
        c->addWidget(chip, 0, Qt::AlignHCenter);
    }
    c->addStretch(1);
    // The centre has no stretch while both teams have 1, so the teams share the remaining width
    // and the score sits in the middle.
    r->addWidget(centre);
    r->addWidget(scoreTeam(war, right, false), 1);
    l->addWidget(top);
    if (!prep) {
        auto *bar = new BalanceBar(left.stars, right.stars, ownWar);
        bar->setObjectName(QStringLiteral("war-balance"));
        l->addWidget(bar);
    }
    return card(body, QMargins(16, 16, 16, 16), 18);
}

// The number is the member's place within its own side; the opponent is needed to turn the
// attacked tag into a place on the other side.
QWidget *memberTile(const CwlWarMember &m, int number, const CwlWarSide &opponent, const CwlWar &war)
{
    auto *w = new QWidget;
    QBoxLayout *l = row(w, 10);
    l->setContentsMargins(4, 8, 4, 8);
    // Only the first attack is shown, and an empty list must not reach first().
    const std::optional<CwlAttack> attack = m.attacks.isEmpty() ? std::nullopt : std::optional(m.attacks.first());
    const QString num = QString::number(number);
    const std::optional<qint64> stars = attack ? std::optional(attack->stars) : std::nullopt;
    // The number and stars are captured by value, since painting happens after this function has
    // returned. Without an attack the circle is transparent and the number stands alone.
    l->addWidget(painted(QSize(30, 30), [num, stars](QPainter &p, const QRectF &r) {
        p.setPen(Qt::NoPen);
        p.setBrush(stars ? tinted(starColor(*stars), 0.14) : QColor(Qt::transparent));
        p.drawEllipse(r);
        const TextStyle &st = Hub::title(12, Hub::text());
        p.setFont(st.font);
        p.setPen(st.color);
        p.drawText(r, Qt::AlignCenter, num);
    }), 0, Qt::AlignVCenter);
    auto *mid = new QWidget;
    QVBoxLayout *ml = column(mid, 2);
    ml->addWidget(label(m.name, [] { return std::cref(Hub::title(13, Hub::text())); }));
    const QString detail = memberDetail(m, opponent);
    // A member with no town hall level, no known target and no defence has no detail; skipping the
    // label avoids an empty line under the name.
    if (!detail.isEmpty()) {
        TextLabel *d = label(detail, [] { return std::cref(Hub::body(11, Hub::textDim())); });
        d->setObjectName(QStringLiteral("member-detail"));
        ml->addWidget(d);
    }
    l->addWidget(mid, 1);
    // A missing attack means different things by state: nothing in preparation, a neutral
    // "Waiting" while the war can still be fought, and a red "No attack" once it has ended.
    if (!war.isPreparation()) {
        if (!attack) {
            auto *chip = war.isEnded() ? new Chip(L10n::tr("Sem ataque", "No attack", "Sin ataque"), Hub::bad())
                                       : new Chip(L10n::tr("Aguardando", "Waiting", "Esperando"), Hub::textDim());
            chip->setObjectName(QStringLiteral("member-chip"));
            l->addWidget(chip, 0, Qt::AlignVCenter);
        } else {
            auto *res = new QWidget;
            QVBoxLayout *rl = column(res, 2);
            rl->addWidget(new Stars(attack->stars, 15), 0, Qt::AlignRight);
            TextLabel *d = label(pct(attack->destructionPercentage), [] { return std::cref(Hub::body(11, Hub::textDim(), 700)); });
            d->setAlignment(Qt::AlignRight | Qt::AlignTop);
            rl->addWidget(d);
            l->addWidget(res, 0, Qt::AlignVCenter);
        }
    }
    l->addWidget(painted(QSize(18, 18), [](QPainter &p, const QRectF &r) {
        icons::paint(p, r, QStringLiteral("chevron_right_rounded"), Hub::textDim(), 18);
    }), 0, Qt::AlignVCenter);
    return w;
}

} // namespace

QString linedUpText(qsizetype members)
{
    return QString::number(members) + QLatin1Char(' ') + L10n::tr("escalados", "lined up", "alineados");
}

// The attacks are counted against the team size, one per member. The destruction is rounded to
// tenths first: 87.25 becomes 872.5, then 873, and 12 attacks in a team of 15 read "12/15 ·
// 87.3%".
QString sideDetail(const CwlWar &war, const CwlWarSide &side)
{
    if (war.isPreparation())
        return linedUpText(side.members.size());
    return QStringLiteral("%1/%2 · %3%")
        .arg(side.attacks)
        .arg(war.teamSize)
        .arg(QString::number(std::round(side.destructionPercentage * 10) / 10, 'f', 1));
}

// Each part is added only when its data exists, and the join puts separators between those
// present. With all three it reads like "TH 16 · hit #4 · defense 2★ 88%".
QString memberDetail(const CwlWarMember &m, const CwlWarSide &opponent)
{
    QStringList items;
    if (m.townHallLevel > 0)
        items << L10n::tr("CV", "TH", "CA") + QLatin1Char(' ') + QString::number(m.townHallLevel);
    if (!m.attacks.isEmpty()) {
        const QHash<QString, int> places = opponent.positions();
        const auto it = places.constFind(m.attacks.first().defenderTag);
        // A defender tag missing from the opponent's places drops the item, so no false "#0"
        // appears.
        if (it != places.constEnd())
            items << L10n::tr("atacou", "hit", "atacó") + QStringLiteral(" #") + QString::number(*it);
    }
    // Both conditions are needed: the count says the member was attacked, and the optional best
    // attack must be set before it is dereferenced.
    if (m.opponentAttacks >= 1 && m.bestOpponentAttack) {
        items << L10n::tr("defesa", "defense", "defensa") + QLatin1Char(' ') +
                     QString::number(m.bestOpponentAttack->stars) + QStringLiteral("★ ") +
                     pct(m.bestOpponentAttack->destructionPercentage);
    }
    return items.join(QStringLiteral(" · "));
}

WarSheet::WarSheet(const CwlWar &war, const QString &ownTag, PlayerFn onPlayer, QWidget *parent)
    : QWidget(parent), m_war(war), m_onPlayer(std::move(onPlayer))
{
    // The tag is normalized once, and the same form serves the side lookup and the result.
    const QString own = cwl_analyzer::normalizeTag(ownTag);
    const CwlWarSide *left = war.side(own);
    // When the own tag is on neither side, the war's clan goes left and the war is treated as
    // foreign: no highlight and no result.
    m_left = left ? *left : war.clan;
    // The lookup starts from the side chosen for the left, so an own clan stored as the opponent
    // still gets the other clan facing it.
    const CwlWarSide *right = war.otherSide(m_left.tag);
    m_right = right ? *right : war.opponent;
    const bool ownWar = left != nullptr;
    const std::optional<CwlResult> result = ownWar ? war.resultFor(own) : std::nullopt;

    m_column = column(this, 14);
    m_column->addWidget(scoreboard(war, m_left, m_right, ownWar, result));
    // Capturing the war by reference is enough because the lambda is used only within this
    // constructor. A running war gives texts like "45★ · 14/15".
    const auto sub = [&war](const CwlWarSide &s) {
        if (war.isPreparation())
            return linedUpText(s.members.size());
        return QStringLiteral("%1★ · %2/%3").arg(s.stars).arg(s.attacks).arg(war.teamSize);
    };
    m_tabs = new PillTabs({m_left.name, m_right.name}, {sub(m_left), sub(m_right)}, 0,
                          [this](int i) { selectSide(i); }, QStringLiteral("war-side"));
    m_column->addWidget(m_tabs);
    // Must come last: the roster needs the column and both sides, and it is appended below the
    // tabs.
    buildRoster();
}

// Indexes other than 0 and 1 change nothing. Picking the side already shown still rebuilds its
// roster.
void WarSheet::selectSide(int index)
{
    if (index < 0 || index > 1)
        return;
    m_side = index;
    m_tabs->setSelected(index);
    buildRoster();
}

void WarSheet::buildRoster()
{
    // The old card leaves the layout and is hidden at once, so it takes no room beside the new
    // one. Its deletion waits for the event loop, as a tap may still be in progress when this
    // runs.
    if (m_roster) {
        m_column->removeWidget(m_roster);
        m_roster->hide();
        m_roster->deleteLater();
    }
    // The two sides swap roles with the tab: the facing one supplies the places for the attacked
    // members shown in the details.
    const CwlWarSide &shown = m_side == 0 ? m_left : m_right;
    const CwlWarSide &facing = m_side == 0 ? m_right : m_left;
    auto *list = new QWidget;
    QVBoxLayout *l = column(list, 0);
    const QHash<QString, int> places = shown.positions();
    for (qsizetype i = 0; i < shown.members.size(); ++i) {
        const CwlWarMember &m = shown.members[i];
        // A line goes before each member but the first, so n members get n - 1 lines and an empty
        // roster gets none.
        if (i > 0)
            l->addWidget(hairline(52, 0.6));
        // A tag without an entry in the places falls back to the list order: the third member, at
        // index 2, gets 3.
        const int number = places.value(m.tag, int(i) + 1);
        const QString tag = m.tag;
        // The tap function holds its own copies of the callback and the tag, so it does not depend
        // on the sheet's members or on the loop's references.
        PlayerFn onPlayer = m_onPlayer;
        // The ink splash while pressed; a member without a tag stays inert.
        auto *tile = new TapSurface(tag.isEmpty() ? TapSurface::TapFn{} : TapSurface::TapFn([onPlayer, tag] {
                                        if (onPlayer)
                                            onPlayer(tag);
                                    }),
                                    10);
        tile->setObjectName(QStringLiteral("war-member-") + tag);
        column(tile)->addWidget(memberTile(m, number, facing, m_war));
        tile->setAccessibleName(m.name);
        l->addWidget(tile);
    }
    m_roster = card(list, QMargins(8, 4, 8, 4), 18);
    m_roster->setObjectName(QStringLiteral("war-roster"));
    // Appending restores the order because the roster is the column's last item; a widget added
    // after it would end up above the roster after the next tab change.
    m_column->addWidget(m_roster);
}

void showWar(QWidget *context, const CwlWar &war, const QString &ownTag, PlayerFn onPlayer)
{
    SheetOptions options;
    options.backgroundColor = Qt::transparent;
    // The builder captures everything by value, since it may run after this function's reference
    // arguments are gone. Each run makes a new sheet, which starts on the left side.
    options.builder = [war, ownTag, onPlayer]() -> QWidget * {
        auto *sheet = new WarSheet(war, ownTag, onPlayer);
        sheet->setObjectName(QStringLiteral("war-sheet"));
        return sheetFrame({sheet});
    };
    auto task = showHubSheet(context, std::move(options));
}

} // namespace clan_war_league_screen
