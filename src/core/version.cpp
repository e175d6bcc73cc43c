/*
 * Turns a version text into three numbers by cutting off the suffix, splitting at the dots and
 * reading each part strictly.
 */
#include "core/version.h"

#include <QStringList>

namespace version {

namespace {

std::optional<int> readPart(const QString &raw)
{
    const QString part = raw.trimmed();
    if (part.isEmpty())
        return std::nullopt;
    // Leaves toInt() nothing but ASCII digits, so that it can fail only by overflow, as for
    // 2147483648.
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int value = part.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<ParsedVersion> parse(const QString &text)
{
    QString core = text.trimmed();
    const qsizetype plus = core.indexOf(QLatin1Char('+'));
    const qsizetype minus = core.indexOf(QLatin1Char('-'));
    qsizetype cut = -1;
    // A missing sign has index -1, so the larger index is the one present; with both, the earlier
    // wins: "2.0.2-rc+15" is cut at 5.
    if (plus >= 0 && minus >= 0)
        cut = qMin(plus, minus);
    else
        cut = qMax(plus, minus);
    if (cut >= 0)
        core.truncate(cut);

    const QStringList parts = core.split(QLatin1Char('.'));
    if (parts.size() < 1 || parts.size() > 3)
        return std::nullopt;
    int values[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const std::optional<int> value = readPart(parts[i]);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    return ParsedVersion{values[0], values[1], values[2]};
}

} // namespace version
