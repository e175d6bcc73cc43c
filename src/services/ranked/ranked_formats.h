#pragma once

// The number and date texts of the ranked league screen. Numbers use the en-US symbols ("," between
// thousands, "." before decimals) in every language; only battleWord follows the language.

#include "data/ranked/ranked_cycle.h"

#include <QString>

namespace ranked_league_screen {

// Rounded half away from zero, "," grouping, "-" for negatives.
QString num(double value);
// One decimal, "." separator, no grouping.
QString dec(double value);
// A value already in percent: "100%" from 100 up; from 99 below 100 cut (not rounded) to one
// decimal, so 99.97 reads "99.9%"; else rounded to whole percent.
QString pct(double value);
// "+" or the ASCII "-" and num of the magnitude; 0 gives "+0".
QString signedNum(qint64 value);
// "defenses" or "attacks".
QString battleWord(bool defense);
// Day and month of the instant in local time, "dd/MM".
QString dm(RankedInstant at);

} // namespace ranked_league_screen
