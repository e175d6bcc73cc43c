#pragma once

// The forms of a player or clan tag, side by side. Each use has its own form and its own name; two
// forms that happen to give the same text stay apart, because their rules are owned by different
// callers.
//
//   form          rule                                                       used by
//   request       trim, upper case, O→0, "#" in front when missing           requests, the repository's maps
//   store         the request rule                                           the saved-tag stores
//   linkUrl       trim, upper case, O→0, leading "#" and "%23" off, trim     share links
//   link          "#" + linkUrl, or the empty text when that is empty        incoming links
//   cacheKey      upper case, every "#" off, trim (O stays)                  stats cache keys, filter clans
//   warKey        every "#" off, trim                                        war keys
//   bare          upper case, O→0, every "#" off, trim                       attack tagging, cache lookups
//   light         trim, upper case, "#" in front when missing (O stays)      tags compared within one reply
//
// request, store and light never give the empty text: a blank text gives "#".

#include <QString>

namespace tag_form {

QString request(const QString &text);
QString store(const QString &text);
QString linkUrl(const QString &text);
QString link(const QString &text);
QString cacheKey(const QString &text);
QString warKey(const QString &text);
QString bare(const QString &text);
QString light(const QString &text);

// Whether text, in its store form, is a tag of the game's alphabet: an optional "#" and 3 to 12 of
// 0289PYLQGRJCUVO, in any case. New tags typed by the user must pass it.
bool looksLikeTag(const QString &text);
// The most characters a tag field takes: a tag of the game with its "#" and blanks around it, or a
// name of the game, fits well within it.
constexpr int kMaxFieldLength = 32;
// The request form of text when it passes looksLikeTag, else the empty text: the form of a tag from
// reply data that becomes part of a key ("#.", "../" never do).
QString checkedRequest(const QString &text);

} // namespace tag_form
