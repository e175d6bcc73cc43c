// Gallery entries of the attack order section: a clan with two war formats (its suggestion, slot
// table, player grid and armies), the same clan without tactical access, and a player.
#include "gallery.h"

#include "data/models/clan_summary.h"
#include "data/models/player_summary.h"
#include "ui/hub/attack_order_widgets.h"

#include <QVBoxLayout>

namespace gallery {
namespace {

constexpr int kOrderPad = 16;

// One planned attack, which orderWar turns into a member line; its place in the list becomes the
// attack order. The member number indexes kOrderNames, so it must stay within 0 to 9.
struct OrderHit {
    int member;
    qint64 stars;
    double destruction;
    const char *army;
};

const char *const kOrderNames[] = {"Ana", "Bruno", "Caio", "Duda", "Enzo", "Fê", "Gabi", "Hugo", "Iris", "Juca"};

// Gives every hit its own member line with a single attack. The index sets both the key and the
// date, so a larger index means a later war.
RecentClanWar orderWar(int index, qint64 teamSize, const QList<OrderHit> &hits)
{
    RecentClanWar w;
    w.warKey = QStringLiteral("#GALLERY%1").arg(index);
    w.date = QDateTime(QDate(2026, 3, 1).addDays(index), QTime(20, 0));
    w.teamSize = teamSize;
    qint64 order = 0;
    for (const OrderHit &h : hits) {
        ClanWarMemberPerformance m;
        m.tag = QStringLiteral("#G%1").arg(h.member);
        m.name = QString::fromUtf8(kOrderNames[h.member]);
        m.attacks = 1;
        if (h.army)
            m.army = QString::fromUtf8(h.army);
        WarAttackDetail d;
        d.clanOrder = ++order;
        d.clanAttackCount = qint64(hits.size());
        d.stars = h.stars;
        d.destructionPercentage = h.destruction;
        d.duration = 80 + 7 * h.member;
        // order was already raised for clanOrder, so it counts from 1 here. Odd members aim one
        // position further down: a fifth hit by member 1 would land on 6 and is cut to the team
        // size of 5.
        d.defenderMapPosition = std::min<qint64>(teamSize, order + (h.member % 2));
        m.attackDetails = {d};
        w.members.append(m);
    }
    return w;
}

// Five 5v5 wars (the roster rotating) and two 10v10 wars.
ClanSummary orderClan()
{
    ClanSummary s;
    s.tag = QStringLiteral("#GALLERY");
    s.name = QStringLiteral("Gallery");
    const char *armies[] = {"super-hydra", "queen-walk", "root-rider", nullptr};
    for (int war = 0; war < 5; ++war) {
        QList<OrderHit> hits;
        for (int slot = 0; slot < 5; ++slot) {
            // Shifts the roster one place per war, so each of the five members attacks once in a
            // war but from changing slots. War 2, slot 1 gives member 3, who gets 1 star, 68 % and
            // armies[1].
            const int member = (slot + war) % 5;
            const qint64 stars = (member + slot + war) % 4 == 0 ? 2 : (member * 3 + slot) % 5 == 0 ? 1 : 3;
            hits.append({member, stars, stars == 3 ? 100.0 : 62.0 + 6.0 * slot, armies[(member + war) % 4]});
        }
        // Prepending keeps the latest date in front, so the two 10v10 wars end up ahead of the 5v5
        // ones.
        s.recentWars.prepend(orderWar(war, 5, hits));
    }
    for (int war = 5; war < 7; ++war) {
        QList<OrderHit> hits;
        for (int slot = 0; slot < 10; ++slot)
            hits.append({slot, (slot + war) % 3 == 0 ? 2 : 3, 90, nullptr});
        s.recentWars.prepend(orderWar(war, 10, hits));
    }
    return s;
}

QWidget *orderPage(QWidget *page, std::optional<ClanSummary> clan, std::optional<PlayerSummary> player, bool access)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kOrderPad, kOrderPad, kOrderPad, kOrderPad);
    auto *state = new AttackOrderSectionState(std::move(clan), std::move(player), page);
    auto *section = new AttackOrderSection(state, access, [] {});
    layout->addWidget(section);
    // The stretch takes the spare height and keeps the section at the top of the page.
    layout->addStretch(1);
    return section;
}

// The lambda runs while this constant is initialised, and that is what registers the entries; the
// stored true carries no information.
const bool kOrderRegistered = [] {
    add(QStringLiteral("attack_order_clan"), [](const Context &, QWidget *page) {
        orderPage(page, orderClan(), std::nullopt, true);
        return 0;
    });
    add(QStringLiteral("attack_order_clan_10v10_locked"), [](const Context &, QWidget *page) {
        auto *section = orderPage(page, orderClan(), std::nullopt, false);
        // The cast holds because orderPage returns the AttackOrderSection it built, typed only as
        // a QWidget.
        static_cast<AttackOrderSection *>(section)->state()->selectFormat(1);
        return 0;
    });
    add(QStringLiteral("attack_order_player"), [](const Context &, QWidget *page) {
        const ClanSummary clan = orderClan();
        PlayerSummary p;
        // Must equal the tag orderWar writes for member 0, who attacks in all seven wars; the
        // player therefore gets seven wars, in the clan's order.
        p.tag = QStringLiteral("#G0");
        p.name = QStringLiteral("Ana");
        for (const RecentClanWar &w : clan.recentWars) {
            for (const ClanWarMemberPerformance &m : w.members) {
                if (m.tag != p.tag)
                    continue;
                RecentPlayerWar pw;
                pw.warKey = w.warKey;
                pw.date = w.date;
                pw.possibleAttacks = 1;
                pw.attacks = 1;
                pw.teamSize = w.teamSize;
                pw.army = m.army;
                pw.attackDetails = m.attackDetails;
                p.recentWars.append(pw);
            }
        }
        orderPage(page, std::nullopt, p, true);
        return 0;
    });
    return true;
}();

} // namespace
} // namespace gallery
