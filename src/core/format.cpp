/*
 * Turns doubles into decimal text without arithmetic on the binary value: the shortest exact text
 * is taken first, then scaling, rounding and carrying work on its characters in fixedPoint(). The
 * percent, whole-number and decimal formatters are thin calls into it that differ in shift and
 * decimals, with the language's separator swapped in last. Durations, dates and grouped numbers
 * are built from integers instead. Nothing is kept between calls.
 */
#include "core/format.h"

#include "core/l10n.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// The shortest fixed-notation text that reads back as |x| exactly; fits any finite double.
std::string shortestMagnitude(double x)
{
    char buffer[400];
    // The sign is dropped here because fixedPoint() decides on it after rounding. to_chars writes
    // no terminator, so the end of the text comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

// Decimal text of x × 10^shift with exactly `decimals` digits after the point, ties away from zero.
// The shift is applied to the decimal digits, so scaling adds no binary error.
QString fixedPoint(double x, int decimals, int shift = 0)
{
    if (std::isnan(x))
        return QStringLiteral("NaN");
    if (std::isinf(x))
        return x < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");

    const std::string text = shortestMagnitude(x);
    const auto point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);

    // Moves the point right by taking digits over from the fraction, padded with zeros when it is
    // too short. 0.145 with shift 2 becomes "014" and "5", which rounds to "015" and ends as "15".
    if (shift > 0) {
        if (int(fraction.size()) < shift)
            fraction.append(std::size_t(shift) - fraction.size(), '0');
        whole += fraction.substr(0, std::size_t(shift));
        fraction.erase(0, std::size_t(shift));
    }

    // The first dropped digit decides alone: 5 or more means the dropped part is at least half a
    // unit, whatever follows it.
    bool roundUp = false;
    if (int(fraction.size()) > decimals) {
        roundUp = fraction[std::size_t(decimals)] >= '5';
        fraction.resize(std::size_t(decimals));
    } else {
        fraction.append(std::size_t(decimals) - fraction.size(), '0');
    }

    std::string digits = whole + fraction;
    // The carry runs left over the nines and may need a new leading digit. 9.96 with one decimal
    // leaves "99", which turns into "00" and then "100", so the result is "10.0".
    if (roundUp) {
        int i = int(digits.size()) - 1;
        for (; i >= 0 && digits[std::size_t(i)] == '9'; --i)
            digits[std::size_t(i)] = '0';
        if (i >= 0)
            ++digits[std::size_t(i)];
        else
            digits.insert(digits.begin(), '1');
    }

    // Counting the decimals from the right keeps the split correct when the carry has added a
    // digit in front.
    std::string intPart = digits.substr(0, digits.size() - std::size_t(decimals));
    const std::string fracPart = digits.substr(digits.size() - std::size_t(decimals));
    const auto firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? std::string("0") : intPart.substr(firstNonZero);

    // Tested on the rounded digits, not on x, so -0.04 with one decimal reads "0.0".
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    std::string out = (x < 0 && !zero) ? "-" : "";
    out += intPart;
    if (decimals > 0)
        out += '.' + fracPart;
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString withLanguageDecimalSeparator(QString text)
{
    if (L10n::lang() != QLatin1String("en"))
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString twoDigits(qint64 n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

} // namespace

QString Format::pct(double value)
{
    const bool fraction = value > 0 && value <= 1;
    return fixedPoint(value, 0, fraction ? 2 : 0) + QLatin1Char('%');
}

QString Format::percent(double points)
{
    return fixedPoint(points, 0) + QLatin1Char('%');
}

QString Format::fractionPct(double fraction)
{
    return fixedPoint(fraction, 0, 2) + QLatin1Char('%');
}

QString Format::duration(double seconds)
{
    // Far beyond any attack time; keeps the conversion to an integer defined.
    constexpr double kLimit = 1e15;
    const qint64 n = std::isfinite(seconds) ? qint64(std::round(std::clamp(seconds, -kLimit, kLimit))) : 0;
    const qint64 minutes = n / 60;
    qint64 rest = n % 60;
    if (rest < 0)
        rest += 60;
    return twoDigits(minutes) + QLatin1Char(':') + twoDigits(rest);
}

QString Format::dec1(double value)
{
    return withLanguageDecimalSeparator(fixedPoint(value, 1));
}

QString Format::dec2(double value)
{
    return withLanguageDecimalSeparator(fixedPoint(value, 2));
}

QString Format::intf(double value)
{
    return fixedPoint(value, 0);
}

QString Format::dateShort(const QDate &date)
{
    // An invalid date has day and month 0 and reads "00/00".
    return twoDigits(date.day()) + QLatin1Char('/') + twoDigits(date.month());
}

QString Format::dateShort(const QDateTime &dateTime)
{
    return dateShort(dateTime.date());
}

QString Format::dateRange(const QDate &a, const QDate &b)
{
    return dateShort(a) + QStringLiteral(" \u2013 ") + dateShort(b);
}

QString Format::dateRange(const QDateTime &a, const QDateTime &b)
{
    return dateRange(a.date(), b.date());
}

QString Format::grouped(qint64 n, QChar separator)
{
    // The magnitude as unsigned, so the smallest qint64 has one too.
    const quint64 magnitude = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    const QString digits = QString::number(magnitude);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (n < 0)
        out += QLatin1Char('-');
    // The first group takes the one or two digits left over, or three when the length divides
    // evenly, so no separator comes first: 1234567 starts with "1", 123456 with "123".
    const qsizetype lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out += digits.left(lead);
    for (qsizetype i = lead; i < digits.size(); i += 3) {
        out += separator;
        out += digits.mid(i, 3);
    }
    return out;
}

QString Format::groupedForLanguage(qint64 n)
{
    return grouped(n, L10n::lang() == QLatin1String("en") ? QLatin1Char(',') : QLatin1Char('.'));
}
