/*
 * Prepares the folder, loads the store from its file and hands it to the caller, who owns it.
 */
#include "main/preferences_file.h"

#include "platform/app_paths.h"
#include "platform/file_preferences_store.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

std::unique_ptr<FilePreferencesStore> openUserPreferences()
{
    const QString dir = app_paths::appSupportDir();
    // Creates missing parent folders as well; an existing folder is no error.
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/preferences.json");
    auto store = std::make_unique<FilePreferencesStore>(path);
    const auto status = store->load();
    if (status == FilePreferencesStore::LoadStatus::Corrupt ||
        status == FilePreferencesStore::LoadStatus::Unreadable) {
        // The milliseconds in the name keep the copies of different starts apart, since
        // QFile::copy does not overwrite an existing file.
        const QString aside =
            path + QStringLiteral(".unreadable-%1").arg(QDateTime::currentMSecsSinceEpoch());
        QFile::copy(path, aside);
        qDebug().noquote() << QStringLiteral("Preferências ilegíveis guardadas em %1").arg(aside);
    }
    return store;
}
