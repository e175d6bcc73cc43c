#pragma once

#include <QString>

namespace app_paths {

// The per-user application-support folder (QStandardPaths::AppDataLocation), or the folder set for
// tests; empty when the platform gives none.
QString appSupportDir();
// The pictures kept on disk: the folder kImageCacheFolder in appSupportDir(); empty when that is.
inline const QString kImageCacheFolder = QStringLiteral("image_cache");
QString imageCacheDir();
// An empty path restores the platform's folder.
void setAppSupportDirForTesting(const QString &path);

} // namespace app_paths
