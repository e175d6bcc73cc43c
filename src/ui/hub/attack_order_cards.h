#pragma once

// The cards of the attack order section, each a new widget that the caller owns; they show what
// the section's state computed (services/hub/attack_order_state.h).
//
//   header   [numbered list 20] 8 "Attack order" (title 17) / 4 subtitle (body 12 w600)
//   card     surface, 20 corners, 20 padding: [icon 19] 8 title (title 15) / 4 subtitle / 12 body
//   note     surfaceHi, 18 corners, 20 padding: the how-to-read text (body 11.5)

#include "data/engines/attack_order.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

namespace attack_order_cards {

// Name column 0.34 × width clamped to 84..130; slot column (width − name) / team size in 38..56.
int gridNameWidth(int width);
int gridSlotWidth(int width, qint64 teamSize);
// The colour of a 3★ rate: Hub::good from 0.7, Hub::accent from 0.4, Hub::bad below.
QColor rateColor(double rate);

// The section's title and its line for the clan or the player view.
QWidget *header(bool clanView);
// The card shown while no format has a recorded order.
QWidget *emptyCard();
// The how-to-read note, with the suggested order's method in the clan view.
QWidget *howToRead(bool clanView);

// The clan view: last war's roster in the suggested order, or what is still missing for one.
QWidget *suggestedCard(const ClanOrderAnalysis &a);
// 3★, Avg, %, Time and BASE of every slot.
QWidget *slotTableCard(const QList<SlotStats> &slots, qint64 teamSize, qint64 wars);
// Every player at every slot; scrolls sideways when wider than the card.
QWidget *playerGridCard(const ClanOrderAnalysis &a);
// The best armies by slot, or the locked teaser whose Unlock calls onUnlock.
QWidget *armyCard(const ArmiesBySlot &armies, qint64 teamSize, bool canViewTactical,
                  std::function<void()> onUnlock);
// The player view: the role chips, the best and the weakest slot and the tip of the weakest role.
QWidget *highlightCard(const PlayerOrderAnalysis &a);

} // namespace attack_order_cards
