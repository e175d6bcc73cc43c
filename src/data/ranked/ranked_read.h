#pragma once

// The tolerant readers of the raw ranked reply and of the ranked overview. They never fail: a value
// of the wrong kind reads as 0, empty, absent or false. Their integer rule differs on purpose from
// json::toInt's: a text must hold a decimal integer ("27.9" reads 0 here), and JSON numbers beyond
// the 64-bit range saturate. Non-finite texts ("NaN", "Infinity", "1e999") read as the default.

#include "core/json/json_read.h"
#include "data/ranked/ranked_cycle.h"

#include <QString>

#include <optional>
#include <vector>

namespace ranked_read {

// A number truncated toward zero (saturating); any other value parsed from its text as a decimal
// integer; 0 when that does not parse, and for an absent value.
qint64 i(const json::Value &v);
// Absent stays absent; a number truncated; any other value parsed from its text, absent when it
// does not parse.
std::optional<qint64> iOrNull(const json::Value &v);
// A number as it is; any other value parsed from its text as a decimal number; 0 otherwise.
double real(const json::Value &v);
// Absent stays absent; anything else is its text form.
std::optional<QString> s(const json::Value &v);
// As s(), absent reading as the empty text.
QString textOrEmpty(const json::Value &v);
// Only a text is kept.
std::optional<QString> textOnly(const json::Value &v);
// True only for the boolean true.
bool flag(const json::Value &v);
// The objects of a list; empty for anything but a list.
std::vector<json::Element> l(const json::Value &v);
// The value when it is an object, else absent (reading as the empty object).
json::Value m(const json::Value &v);

// A time of the raw reply: the game's stamp (20251006T050000.000Z) or any ISO-8601 text (a text
// without a zone is local time); absent when it does not parse.
std::optional<RankedInstant> time(const json::Value &v);
// An instant of the overview: a text of exactly 10 characters (a bare date) is read as that date at
// 00:00 UTC; other texts as ISO-8601; absent when it does not parse.
std::optional<RankedInstant> date(const json::Value &v);

// The analysis' tag rule: trimmed; empty stays empty; else every leading "#" removed, the rest upper
// case and one "#" in front. The letter O stays a letter (unlike the request form of tag_form).
QString normalizeRankedTag(const QString &text);
// normalizeRankedTag of the text form; an absent value gives the empty text.
QString tag(const json::Value &v);

} // namespace ranked_read
