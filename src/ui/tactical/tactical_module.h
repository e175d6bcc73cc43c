#pragma once

// The tactical module of the profile hubs: its tile behind the tactical gate (a fire icon when the
// verified accounts allow it, a lock that explains the rules otherwise) and its page, which holds
// the tactical section of the shown clan or player.

#include "data/hub/home_data.h"
#include "ui/hub/profile_home.h"

#include <QList>
#include <QWidget>

namespace tactical_module {

// The tactical tile of the home data (a clan summary for a clan; a player summary and a scouting
// card for a player); none without those data or without a repository.
QList<QWidget *> tiles(const HomeData &data, const ProfileEnv &env);
// The tile's description for accessibility.
QString hint(bool isClan);
// The page's section of the home data, with the war actions when the data has war lines: titled
// after the clan or player form, "name · Army vs Base" under the title, its column at most 1,040 px
// wide in a scroll area as wide as the page.
QWidget *page(const HomeData &data, const ProfileEnv &env);

} // namespace tactical_module
