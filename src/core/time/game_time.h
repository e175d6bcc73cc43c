#pragma once

// Times of the game's own war documents: its compact UTC timestamp, else ISO-8601.

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace game_time {

// When the text begins with the game's compact form "YYYYMMDDTHHMMSS" (whatever follows the
// seconds, such as ".000Z", is ignored), that moment in UTC; nullopt when its fields are out of
// range. Any other text is read by iso8601::parse (a zone gives an instant, none a local time).
std::optional<QDateTime> parse(QStringView text);

} // namespace game_time
