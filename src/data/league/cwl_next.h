#pragma once

// When the next league season starts, and the short countdown to it.

#include <QDateTime>
#include <QString>

class CwlNext {
public:
    // 08:00 UTC on the 1st day of t's UTC month when t is before it, else 08:00 UTC on the 1st day of
    // the following month; in UTC.
    static QDateTime startAfter(const QDateTime &t);
    // "3d 5h", "2h 7min", "45min", or "<1min" under a minute and for a negative span; the same text in
    // every language.
    static QString remaining(qint64 ms);
};
