#include "core/time/iso8601.h"

namespace iso8601 {

namespace {

class Cursor {
public:
    explicit Cursor(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    bool isDigit() const { return !atEnd() && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9'; }

    // Exactly n digits as a number; nullopt (and nothing consumed) when fewer are there.
    std::optional<int> digits(int n)
    {
        int value = 0;
        for (int i = 0; i < n; ++i) {
            const qsizetype at = m_pos + i;
            if (at >= m_text.size() || m_text[at] < u'0' || m_text[at] > u'9')
                return std::nullopt;
            value = value * 10 + (m_text[at].unicode() - u'0');
        }
        m_pos += n;
        return value;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

struct Zone {
    bool present = false;
    int offsetSeconds = 0;
};

// "Z", "+hh:mm", "+hhmm" or "+hh", optionally after one space.
std::optional<Zone> readZone(Cursor &c)
{
    if (c.atEnd())
        return Zone{};
    c.take(u' ');
    if (c.take(u'Z') || c.take(u'z'))
        return Zone{true, 0};
    int sign = 0;
    if (c.take(u'+'))
        sign = 1;
    else if (c.take(u'-') || c.take(QChar(0x2212)))
        sign = -1;
    if (sign == 0)
        return std::nullopt;
    const auto hours = c.digits(2);
    if (!hours || *hours > 23)
        return std::nullopt;
    int minutes = 0;
    if (!c.atEnd()) {
        c.take(u':');
        const auto m = c.digits(2);
        if (!m || *m > 59)
            return std::nullopt;
        minutes = *m;
    }
    return Zone{true, sign * (*hours * 3600 + minutes * 60)};
}

} // namespace

std::optional<QDateTime> parse(QStringView text)
{
    Cursor c(text);
    const auto year = c.digits(4);
    if (!year)
        return std::nullopt;
    const bool extended = c.take(u'-');
    const auto month = c.digits(2);
    if (!month || (extended && !c.take(u'-')))
        return std::nullopt;
    const auto day = c.digits(2);
    if (!day)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!c.atEnd()) {
        if (!(c.take(u'T') || c.take(u't') || c.take(u' ')))
            return std::nullopt;
        const auto h = c.digits(2);
        if (!h)
            return std::nullopt;
        hour = *h;
        const bool colon = c.take(u':');
        if (colon || c.isDigit()) {
            const auto m = c.digits(2);
            if (!m)
                return std::nullopt;
            minute = *m;
            if ((colon && c.take(u':')) || (!colon && c.isDigit())) {
                const auto s = c.digits(2);
                if (!s)
                    return std::nullopt;
                second = *s;
                if (c.take(u'.') || c.take(u',')) {
                    if (!c.isDigit())
                        return std::nullopt;
                    int scale = 100;
                    while (c.isDigit()) {
                        const int d = *c.digits(1);
                        msec += d * scale;
                        scale /= 10;
                    }
                }
            }
        }
    }
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const auto zone = readZone(c);
    if (!zone || !c.atEnd())
        return std::nullopt;

    const QTime time(hour, minute, second, msec);
    if (zone->present) {
        QDateTime utc(date, time, Qt::UTC);
        return utc.addSecs(-zone->offsetSeconds);
    }
    QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local;
    // A wall time skipped by a daylight-saving change: read it with the offset in force before the
    // change, which lands just after the gap.
    const int offsetBefore = QDateTime(date.addDays(-1), time, Qt::LocalTime).offsetFromUtc();
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetBefore).toLocalTime();
}

QString write(const QDateTime &t)
{
    if (!t.isValid())
        return QString();
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace iso8601
