/*
 * Answers update questions for a build without store checks and opens the store's page on request.
 * update() goes straight to openStorePage(), which tries the application link and then the web
 * link. snoozeCurrent() depends on a code placed in the shared available() object, and
 * parseVersion() stands apart as a pure text reader.
 */
#include "core/store_update.h"

#include "core/app_config.h"
#include "core/time/clock.h"
#include "core/usage/usage.h"
#include "platform/preferences_store.h"
#include "platform/url_launcher.h"

#include <QStringList>
#include <QUrl>

namespace {

std::optional<int> readPart(const QString &raw)
{
    const QString part = raw.trimmed();
    if (part.isEmpty())
        return std::nullopt;
    for (const QChar c : part) {
        // Only ASCII digits pass, which shuts out signs such as "+1" that toInt() would accept.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int value = part.toInt(&ok);
    // Digits alone can still exceed an int: 2147483648 fails here instead of wrapping.
    if (!ok)
        return std::nullopt;
    return value;
}

bool openExternal(const QString &link)
{
    try {
        return UrlLauncher::current().open(QUrl(link));
    } catch (...) {
        // An exception counts as a refusal, so openStorePage() still goes on to the web page.
        return false;
    }
}

} // namespace

void AvailableUpdate::setValue(std::optional<int> code)
{
    if (code == m_value)
        return;
    m_value = code;
    emit changed();
}

AvailableUpdate &StoreUpdate::available()
{
    static AvailableUpdate available;
    return available;
}

bool StoreUpdate::mandatory()
{
    return false;
}

QCoro::Task<bool> StoreUpdate::check()
{
    co_return false;
}

QCoro::Task<void> StoreUpdate::update()
{
    // The in-place update needs the store's answer to a check, which this build never gets.
    co_await openStorePage();
}

QCoro::Task<void> StoreUpdate::openStorePage()
{
    // Recorded before the attempt, so the action counts even when both links are refused.
    Usage::instance().action(QStringLiteral("external_open"), QStringLiteral("store"));
    if (!openExternal(AppConfig::storeAppUrl()))
        openExternal(AppConfig::storeWebUrl());
    co_return;
}

QCoro::Task<void> StoreUpdate::snoozeCurrent()
{
    const std::optional<int> code = available().value();
    if (!code)
        co_return;
    const QString value =
        QString::number(*code) + QLatin1Char('|') + QString::number(Clock::current().msecsSinceEpoch());
    try {
        co_await PreferencesStore::instance().setString(kSnoozeKey, value);
    } catch (...) {
        // A lost snooze only shows the notice again.
    }
}

std::optional<ParsedVersion> StoreUpdate::parseVersion(const QString &text)
{
    QString core = text.trimmed();
    const qsizetype plus = core.indexOf(QLatin1Char('+'));
    const qsizetype minus = core.indexOf(QLatin1Char('-'));
    // With both signs present the earlier one cuts: "2.0.2-rc+15" has them at 5 and 8 and leaves
    // "2.0.2". Otherwise qMax picks the one found, since an absent sign is -1, and stays -1 when
    // there is neither.
    qsizetype cut = -1;
    if (plus >= 0 && minus >= 0)
        cut = qMin(plus, minus);
    else
        cut = qMax(plus, minus);
    if (cut >= 0)
        core.truncate(cut);

    // Empty parts are kept by split(), so "1..2" and an empty text reach readPart() and are
    // refused there.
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
