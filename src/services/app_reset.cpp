#include "services/app_reset.h"
#include "services/live/war_pair_stats.h"

#include "services/assistant_engine.h"
#include "core/l10n.h"
#include "services/match_reminders.h"
#include "services/root_restart.h"
#include "services/usage/usage.h"
#include "data/cache/stats_cache.h"
#include "platform/app_paths.h"
#include "platform/preferences_store.h"
#include "platform/protected_store.h"
#include "state/app_settings_state.h"
#include "state/tactical_catalog.h"
#include "state/verified_accounts.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <exception>
#include <stdexcept>

namespace {

struct ResetHooks {
    AppReset::AsyncStep leagueStoreClear;
    std::function<void()> liveWarMemoryReset;
    bool failed = false;
};

ResetHooks &hooks()
{
    static ResetHooks s_hooks;
    return s_hooks;
}

void logFailure(const QString &step, const QString &error)
{
    qDebug().noquote() << QStringLiteral("Falha ao apagar dados (%1): %2").arg(step, error);
}

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("erro desconhecido");
}

// Runs one step to its completion; false (after logging) when it failed at once or later.
QCoro::Task<bool> runStep(QString name, AppReset::AsyncStep step)
{
    std::exception_ptr error;
    try {
        co_await step();
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logFailure(name, describe(error));
    co_return !error;
}

QCoro::Task<void> deleteProofs()
{
    co_await VerifiedAccounts::instance().deleteAllProofs();
    // deleteAllProofs keeps quiet about what it could not delete; the index still naming a tag
    // means a proof survived.
    const std::optional<QString> index =
        co_await ProtectedStore::instance().read(VerifiedAccounts::kIndexKey);
    if (index)
        throw std::runtime_error("provas ainda guardadas no armazenamento protegido");
}

// Copies of preference files that start-up could not read, set aside beside the file.
QCoro::Task<void> removeUnreadablePreferenceCopies()
{
    const QString dir = app_paths::appSupportDir();
    if (dir.isEmpty())
        co_return;
    const QDir folder(dir);
    const QStringList copies =
        folder.entryList({QStringLiteral("preferences.json.unreadable-*")}, QDir::Files | QDir::Hidden);
    QStringList kept;
    for (const QString &name : copies) {
        if (!QFile::remove(folder.filePath(name)))
            kept.append(name);
    }
    if (!kept.isEmpty())
        throw std::runtime_error("cópias não apagadas: " + kept.join(QStringLiteral(", ")).toStdString());
}

// The pictures kept on disk (badges, avatars).
QCoro::Task<void> removeStoredImages()
{
    const QString dir = app_paths::imageCacheDir();
    if (dir.isEmpty() || !QDir(dir).exists())
        co_return;
    if (!QDir(dir).removeRecursively())
        throw std::runtime_error("imagens não apagadas em " + dir.toStdString());
}

// load() keeps quiet about a list it could not read; reading it again says whether it could.
QCoro::Task<void> loadAccounts()
{
    co_await VerifiedAccounts::instance().load();
    (void)PreferencesStore::instance().getStringList(VerifiedAccounts::kKey);
}

QCoro::Task<void> clearLeagueStore()
{
    const AppReset::AsyncStep clear = hooks().leagueStoreClear;
    if (clear)
        co_await clear();
}

} // namespace

QCoro::Task<void> AppReset::clearAndRestart()
{
    // A copy: the root view clears the slot when it goes, possibly during the restart.
    const RootRestart restart = rootRestart();
    if (restart) {
        co_await restart();
        co_return;
    }
    co_await wipe();
}

QCoro::Task<bool> AppReset::wipe()
{
    const AsyncStep reminders = [] { return MatchReminders::clearAll(); };
    const AsyncStep statsCache = [] { return StatsCacheManager::clearAll(); };
    const AsyncStep images = [] { return removeStoredImages(); };
    const AsyncStep leagueStore = [] { return clearLeagueStore(); };
    const AsyncStep proofs = [] { return deleteProofs(); };
    const AsyncStep preferences = [] { return PreferencesStore::instance().clear(); };
    const AsyncStep unreadableCopies = [] { return removeUnreadablePreferenceCopies(); };
    const AsyncStep usage = [] { return Usage::instance().wipe(); };
    const AsyncStep catalog = [] { return TacticalCatalog::instance().reload(); };
    const AsyncStep accounts = [] { return loadAccounts(); };
    const AsyncStep assistant = [] { return AssistantEngine::instance().newConversation(); };

    bool ok = true;
    ok &= co_await runStep(QStringLiteral("lembretes de partidas"), reminders);
    ok &= co_await runStep(QStringLiteral("cache de estatísticas"), statsCache);
    ok &= co_await runStep(QStringLiteral("imagens guardadas"), images);
    ok &= co_await runStep(QStringLiteral("ligas"), leagueStore);
    // The proofs go first: once the preferences are empty nothing names their tags any more.
    ok &= co_await runStep(QStringLiteral("provas de contas verificadas"), proofs);
    ok &= co_await runStep(QStringLiteral("preferências"), preferences);
    ok &= co_await runStep(QStringLiteral("cópias ilegíveis das preferências"), unreadableCopies);
    ok &= co_await runStep(QStringLiteral("uso"), usage);
    ok &= co_await runStep(QStringLiteral("catálogo tático"), catalog);
    ok &= co_await runStep(QStringLiteral("contas verificadas"), accounts);

    // Not written: the emptied preferences already mean "on".
    AppSettingsState::liveInsights().setValue(true);
    // The war-pair statistics are forgotten always; the hook adds what lives above this layer.
    {
        try {
            WarPairStats::reset();
            if (const std::function<void()> forget = hooks().liveWarMemoryReset)
                forget();
        } catch (...) {
            logFailure(QStringLiteral("memória da guerra ao vivo"), describe(std::current_exception()));
            ok = false;
        }
    }

    ok &= co_await runStep(QStringLiteral("assistente"), assistant);

    if (!ok)
        hooks().failed = true;
    co_return ok;
}

bool AppReset::takeFailure()
{
    const bool failed = hooks().failed;
    hooks().failed = false;
    return failed;
}

QString AppReset::failureNotice()
{
    return L10n::tr(QStringLiteral("Alguns dados não puderam ser apagados."),
                    QStringLiteral("Some data could not be erased."),
                    QStringLiteral("Algunos datos no pudieron borrarse."));
}

void AppReset::setLeagueStoreClear(AsyncStep clear)
{
    hooks().leagueStoreClear = std::move(clear);
}

bool AppReset::hasLeagueStoreClear()
{
    return bool(hooks().leagueStoreClear);
}

void AppReset::setLiveWarMemoryReset(std::function<void()> reset)
{
    hooks().liveWarMemoryReset = std::move(reset);
}

bool AppReset::hasLiveWarMemoryReset()
{
    return bool(hooks().liveWarMemoryReset);
}
