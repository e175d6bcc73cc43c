#include "core/time/iso8601.h"

#include <QElapsedTimer>

#include <array>
#include <type_traits>

namespace iso8601 {

namespace {

// Works on QChar (UTF-16) and char (UTF-8) text alike; only ASCII characters are ever accepted.
template <typename Text>
class Cursor {
public:
    explicit Cursor(Text text) : m_text(text) {}

    bool atEnd() const { return m_pos >= qsizetype(m_text.size()); }
    char16_t peek() const { return atEnd() ? u'\0' : at(m_pos); }
    bool take(char16_t c)
    {
        if (atEnd() || peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    bool isDigit() const { return !atEnd() && at(m_pos) >= u'0' && at(m_pos) <= u'9'; }

    // Exactly n digits as a number; nullopt (and nothing consumed) when fewer are there.
    std::optional<int> digits(int n)
    {
        int value = 0;
        for (int i = 0; i < n; ++i) {
            const qsizetype p = m_pos + i;
            if (p >= qsizetype(m_text.size()) || at(p) < u'0' || at(p) > u'9')
                return std::nullopt;
            value = value * 10 + (at(p) - u'0');
        }
        m_pos += n;
        return value;
    }

private:
    char16_t at(qsizetype i) const
    {
        if constexpr (std::is_same_v<Text, QStringView>)
            return m_text[i].unicode();
        else
            return char16_t(static_cast<unsigned char>(m_text[size_t(i)]));
    }

    Text m_text;
    qsizetype m_pos = 0;
};

struct Zone {
    bool present = false;
    int offsetSeconds = 0;
};

// "Z", "+hh:mm", "+hhmm" or "+hh", optionally after one space.
template <typename Text>
std::optional<Zone> readZone(Cursor<Text> &c)
{
    if (c.atEnd())
        return Zone{};
    c.take(u' ');
    if (c.take(u'Z') || c.take(u'z'))
        return Zone{true, 0};
    int sign = 0;
    if (c.take(u'+'))
        sign = 1;
    else if (c.take(u'-') || c.take(char16_t(0x2212)))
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

struct Fields {
    QDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int micros = 0; // the fraction of the second, to the microsecond
    Zone zone;
};

template <typename Text>
std::optional<Fields> readFields(Text text)
{
    Cursor<Text> c(text);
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
    Fields f;
    f.date = QDate(*year, *month, *day);
    if (!f.date.isValid())
        return std::nullopt;

    if (!c.atEnd()) {
        if (!(c.take(u'T') || c.take(u't') || c.take(u' ')))
            return std::nullopt;
        const auto h = c.digits(2);
        if (!h)
            return std::nullopt;
        f.hour = *h;
        const bool colon = c.take(u':');
        if (colon || c.isDigit()) {
            const auto m = c.digits(2);
            if (!m)
                return std::nullopt;
            f.minute = *m;
            if ((colon && c.take(u':')) || (!colon && c.isDigit())) {
                const auto s = c.digits(2);
                if (!s)
                    return std::nullopt;
                f.second = *s;
                if (c.take(u'.') || c.take(u',')) {
                    if (!c.isDigit())
                        return std::nullopt;
                    int scale = 100000;
                    while (c.isDigit()) {
                        const int d = *c.digits(1);
                        f.micros += d * scale;
                        scale /= 10;
                    }
                }
            }
        }
    }
    if (f.hour > 23 || f.minute > 59 || f.second > 59)
        return std::nullopt;
    const auto zone = readZone(c);
    if (!zone || !c.atEnd())
        return std::nullopt;
    f.zone = *zone;
    return f;
}

QDateTime toDateTime(const Fields &f)
{
    const QTime time(f.hour, f.minute, f.second, f.micros / 1000);
    if (f.zone.present) {
        QDateTime utc(f.date, time, Qt::UTC);
        return utc.addSecs(-f.zone.offsetSeconds);
    }
    QDateTime local(f.date, time, Qt::LocalTime);
    if (local.isValid())
        return local;
    // A wall time skipped by a daylight-saving change: read it with the offset in force before the
    // change, which lands just after the gap.
    const int offsetBefore = QDateTime(f.date.addDays(-1), time, Qt::LocalTime).offsetFromUtc();
    return QDateTime(f.date, time, Qt::UTC).addSecs(-offsetBefore).toLocalTime();
}

// A local wall time goes through the C library, which looks at the zone file on every conversion.
// The offset of a local day with no change of offset is kept, per thread, for a second (so that a
// new system zone is seen soon): such a day's times then convert by plain arithmetic.
class LocalDayOffsets {
public:
    // The offset from UTC in force all through the day, or nullopt when it changes that day.
    std::optional<int> of(const QDate &date)
    {
        const qint64 now = m_clock.isValid() ? m_clock.elapsed() : (m_clock.start(), 0);
        if (now - m_since >= kKeepMs) {
            m_slots.fill(Slot{});
            m_since = now;
        }
        const qint64 day = date.toJulianDay();
        Slot &slot = m_slots[size_t(day) % m_slots.size()];
        if (!slot.filled || slot.day != day)
            slot = Slot{day, offsetAllDay(date), true};
        return slot.offset;
    }

private:
    static constexpr qint64 kKeepMs = 1000;
    struct Slot {
        qint64 day = 0;
        std::optional<int> offset;
        bool filled = false;
    };

    // The same offset at the start, the middle and the end of the day: no change that day.
    static std::optional<int> offsetAllDay(const QDate &date)
    {
        std::optional<int> offset;
        for (const QTime time : {QTime(0, 0), QTime(12, 0), QTime(23, 59, 59, 999)}) {
            const QDateTime at(date, time, Qt::LocalTime);
            if (!at.isValid() || (offset && *offset != at.offsetFromUtc()))
                return std::nullopt;
            offset = at.offsetFromUtc();
        }
        return offset;
    }

    QElapsedTimer m_clock;
    qint64 m_since = -kKeepMs;
    std::array<Slot, 64> m_slots{};
};

std::optional<qint64> toMicros(const std::optional<Fields> &f)
{
    if (!f)
        return std::nullopt;
    constexpr qint64 kMicrosPerSecond = 1000000;
    const auto plain = [&f](int offsetSeconds) {
        const qint64 days = f->date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
        const qint64 seconds = days * 86400 + f->hour * 3600 + f->minute * 60 + f->second - offsetSeconds;
        return seconds * kMicrosPerSecond + f->micros;
    };
    // A zoned text needs no time-zone database.
    if (f->zone.present)
        return plain(f->zone.offsetSeconds);
    thread_local LocalDayOffsets localDays;
    if (const std::optional<int> offset = localDays.of(f->date))
        return plain(*offset);
    return toDateTime(*f).toMSecsSinceEpoch() * 1000 + f->micros % 1000;
}

} // namespace

std::optional<QDateTime> parse(QStringView text)
{
    const auto fields = readFields(text);
    if (!fields)
        return std::nullopt;
    return toDateTime(*fields);
}

std::optional<qint64> parseMicros(QStringView text)
{
    return toMicros(readFields(text));
}

std::optional<qint64> parseMicros(std::string_view text)
{
    return toMicros(readFields(text));
}

QString write(const QDateTime &t)
{
    if (!t.isValid())
        return QString();
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace iso8601
