/*
 * Resolves both folders anew on each call, so a path set for tests takes effect at once.
 */
#include "platform/app_paths.h"

#include <QStandardPaths>

namespace app_paths {

namespace {

QString &overridePath()
{
    static QString path;
    return path;
}

} // namespace

QString appSupportDir()
{
    if (!overridePath().isEmpty())
        return overridePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString imageCacheDir()
{
    const QString root = appSupportDir();
    // A root of /a gives /a/image_cache; the empty check keeps an empty root from turning into
    // /image_cache at the top of the file system.
    return root.isEmpty() ? QString() : root + QLatin1Char('/') + kImageCacheFolder;
}

void setAppSupportDirForTesting(const QString &path)
{
    overridePath() = path;
}

} // namespace app_paths
