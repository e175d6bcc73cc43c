#pragma once

// How the war engines read a live war's tags and attacks.

#include "data/models/live_war.h"

#include <QString>

#include <cstdint>

namespace live_reading {

// The tag form of the engines that compare the tags inside one war: tag_form::light (the letter O
// stays a letter, unlike tag_form::request).
QString tagKey(const QString &tag);
// The form the attack history is keyed by: tag_form::request, as the repository keys its reply.
QString historyKey(const QString &tag);

// A live attack as the engines read it: stars limited to 0..3 and destruction to 0..100 (NaN 0).
LiveAttack readAttack(const LiveAttack &attack);
std::int64_t clampStars(std::int64_t stars);
double clampDestruction(double destruction);

} // namespace live_reading
