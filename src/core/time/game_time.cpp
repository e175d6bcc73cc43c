/*
 * Recognises the compact game timestamp by its shape alone and leaves all other text to
 * iso8601::parse.
 */
#include "core/time/game_time.h"

#include "core/time/iso8601.h"

#include <QTimeZone>

#include <algorithm>

namespace game_time {

namespace {

bool isDigits(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

std::optional<QDateTime> parse(QStringView text)
{
    // The length check comes first, as the indexing and slices rely on it. A text of this shape
    // never falls through to the ISO reader: month 13 ends in nullopt.
    if (text.size() >= 15 && text[8] == u'T' && isDigits(text.first(8)) && isDigits(text.sliced(9, 6))) {
        auto num = [&](qsizetype at, qsizetype len) { return text.sliced(at, len).toInt(); };
        const QDate date(num(0, 4), num(4, 2), num(6, 2));
        const QTime time(num(9, 2), num(11, 2), num(13, 2));
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        return QDateTime(date, time, QTimeZone::utc());
    }
    const auto t = iso8601::parse(text);
    if (!t || !t->isValid())
        return std::nullopt;
    return t;
}

} // namespace game_time
