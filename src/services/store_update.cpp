/*
 * Sends the user to the store's pages and remembers a postponed version; no check is made here, so
 * update goes straight to the store page.
 */
#include "services/store_update.h"

#include "core/app_config.h"
#include "core/time/clock.h"
#include "services/usage/usage.h"
#include "platform/preferences_store.h"
#include "platform/url_launcher.h"

#include <QStringList>
#include <QUrl>

namespace {

// An exception counts as a refusal, so the caller can still try its next address.
bool openExternal(const QString &link)
{
    try {
        return UrlLauncher::current().open(QUrl(link));
    } catch (...) {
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
    // Created at the first call and shared by all later ones, so listeners and snoozeCurrent see
    // the same value.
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
    // Recorded once, before either attempt, whatever their outcome.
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
    // Version 412 snoozed at 1700000000000 ms is stored as "412|1700000000000".
    const QString value =
        QString::number(*code) + QLatin1Char('|') + QString::number(Clock::current().msecsSinceEpoch());
    try {
        co_await PreferencesStore::instance().setString(kSnoozeKey, value);
    } catch (...) {
        // A lost snooze only shows the notice again.
    }
}
