#pragma once

// Replies that are not what they claim, made from a route's own reply or from nothing: the shapes a
// broken gateway, a lying proxy or a faulty service sends. Scenarios name them (see scenario_control.h).

#include "http_message.h"

#include <optional>

namespace sample_service::hostile {

// The route's reply reshaped by `mangle`, with its status kept:
//   "truncate"          the first half of the body
//   "nulls"             every scalar (text, number, boolean) null
//   "numbersAsText"     every number as its text with blanks and "+" around it: " +12 "
//   "numbersAsObjects"  every number as {"value": n}
//   "duplicateKeys"     every member sent twice, first as an empty value of its kind ({} [] null),
//                       then as itself, so that only a reader where the last value wins sees the data
//   "junkTags"          every text member whose name ends in "tag" or "Tag" as "#." or "../" in turn
//   "emptyLists"        every array empty
//   "firstOnly"         every array cut to its first element
//   "junkRecords"       every second element of every array the text "junk"
// Nullopt for an unknown name; a body that is not JSON passes through (but "truncate" still cuts it).
std::optional<QByteArray> mangled(const QString &mangle, const QByteArray &body);
bool knownMangle(const QString &mangle);

// The route's reply with its longest list (the reply itself when it is one, else the longest array
// found in it) repeated element by element until the body holds at least `size` bytes: a valid reply
// of a list route as large as wanted. A body with no non-empty list passes through.
QByteArray swelled(const QByteArray &body, int size);

// `depth` nested arrays around a 1.
QByteArray nested(int depth);
// A login page as a gateway sends it, with status 200.
QByteArray loginPage();

} // namespace sample_service::hostile
