#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

// Short display texts for the numbers and dates of the statistics, the same on every screen and
// report. Only the decimal separator of dec1/dec2 and the grouping separator of groupedForLanguage
// depend on the language, read from L10n::lang() at each call.
//
// Rounding is to the nearest value with ties away from zero, done on the shortest decimal text that
// reads back as the double (so 1.005 rounds as the decimal 1.005 to 1.01, not as its binary value
// 1.00499…). A result that rounds to zero carries no "-". NaN and infinities read "NaN",
// "Infinity" and "-Infinity".
class Format {
public:
    // Whole percent and "%". A value in (0, 1] is a fraction and is scaled by 100; any other value
    // (0, negative, above 1) is already in percent: 0.5 and 50 both give "50%", 1.2 gives "1%".
    static QString pct(double value);
    // Whole percent and "%" for a value known to be on the 0–100 scale (destruction): never scaled,
    // so 0.5 gives "1%" and 50 gives "50%".
    static QString percent(double points);
    // Whole percent and "%" for a value known to be a fraction, always scaled by 100 on its decimal
    // digits: 0.145 gives "15%" (not the "14%" of 0.145 × 100 in binary), 1.5 gives "150%".
    static QString fractionPct(double fraction);
    // Seconds rounded to whole seconds, then minutes and seconds ("61:40"), each at least two digits;
    // minutes are not wrapped into hours. Non-finite input gives "00:00".
    static QString duration(double seconds);
    // Exactly one / two decimals; "," as decimal separator unless the language is "en".
    static QString dec1(double value);
    static QString dec2(double value);
    // Whole number without grouping, the same in every language.
    static QString intf(double value);
    // "dd/MM" in digits, independent of the locale. A date-time gives its own calendar date.
    static QString dateShort(const QDate &date);
    static QString dateShort(const QDateTime &dateTime);
    // Both dates joined by " – " (en dash), in the given order, without year.
    static QString dateRange(const QDate &a, const QDate &b);
    static QString dateRange(const QDateTime &a, const QDateTime &b);

    // Thousands in groups of three joined by `separator`, "-" in front of negatives
    // (grouped(1234567, '.') is "1.234.567").
    static QString grouped(qint64 n, QChar separator);
    // grouped with "," when the language is "en" and "." otherwise.
    static QString groupedForLanguage(qint64 n);
};
