#pragma once

// The cards of the war recap and their small pieces, drawn white on the recap's dark page. Each
// builder returns a new widget that the caller owns.

#include "data/models/recent_clan_war.h"
#include "data/models/recent_player_war.h"
#include "services/hub/hub_tone.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace war_recap_screen {

// Ink of the recap's dark page: white (the dark ink on gold is Hub::onGold()).
inline constexpr QRgb kRecapWhite = 0xFFFFFFFF;

// The page colour before a card's tint: 0xFF111114 in the light theme, 0xFF121214 in the dark.
inline constexpr QRgb kDarkBaseLight = 0xFF111114;
inline constexpr QRgb kDarkBaseDark = 0xFF121214;
// How far the page colour moves from the dark base toward the card's colour.
inline constexpr qreal kTintShare = 0.12;

// The dark base colour moved kTintShare of the way toward color.
QColor pageTint(const QColor &color);
// The page colour of a card of that tone.
QColor pageTint(HubTone tone);

// White (or black) at an opacity, for the recap's layers on its dark page.
QColor recapWhite(qreal opacity = 1.0);
QColor recapBlack(qreal opacity);

// A box rounded at 16 in black at 30 %: the value (number style 22, in color or white, scaled
// down to fit) above the label (body 11, white at 70 %, at most two lines).
QWidget *stat(const QString &value, const QString &label, std::optional<QColor> color = std::nullopt);
// Three stars, the first `count` in the colour of the count, the rest white at 24 %.
QWidget *stars(int count, qreal size = 20);
// The format line as a caption in the info blue.
QWidget *format(qint64 teamSize, const QString &modality);

QWidget *resultCard(const RecentClanWar &war);
QWidget *standoutCard(const ClanWarMemberPerformance &member, bool isYou);
QWidget *youCard(const RecentPlayerWar &war, const QString &name);
QWidget *rosterCard(const RecentClanWar &war, const QString &tag);

// The star row of a star count: how many stars it colours (read by tests).
int starRowCount(const QWidget *row);

} // namespace war_recap_screen
