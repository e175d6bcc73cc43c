/*
 * Loads a shared library by path, resolves its entry function and keeps the table that the entry
 * returns. The constructor runs these steps in order; the first one that fails records its reason
 * and stops, so the table is set only once its version has matched.
 */
#include "embedding_library.h"

#include <QFileInfo>

#include <climits>
#include <unistd.h>

EmbeddingLibrary::EmbeddingLibrary(const QString &path)
{
    // The exact file: QLibrary would otherwise try other names too.
    m_library.setFileName(path);
    if (!QFileInfo::exists(path)) {
        m_error = QStringLiteral("%1 is missing").arg(path);
        return;
    }
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return;
    }
    const auto entry = reinterpret_cast<VelloranEmbeddingEntry>(m_library.resolve(VELLORAN_EMBEDDING_ENTRY));
    if (!entry) {
        m_error = QStringLiteral("%1 has no entry %2").arg(path, QLatin1String(VELLORAN_EMBEDDING_ENTRY));
        return;
    }
    const VelloranEmbedding *table = entry();
    if (!table || table->version != VELLORAN_EMBEDDING_VERSION) {
        m_error = QStringLiteral("%1 speaks another embedding version").arg(path);
        return;
    }
    // The library stays loaded until the process ends: its code runs until then.
    m_table = table;
}

QString EmbeddingLibrary::besideProgram()
{
    char path[PATH_MAX];
    // readlink adds no terminating null, so n bounds the conversion below. A program at
    // /opt/v/prog yields /opt/v/data/app.so.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    // Without a program path the result is relative to the current directory.
    if (n <= 0)
        return QStringLiteral("data/app.so");
    const QString exe = QString::fromLocal8Bit(path, int(n));
    return exe.left(exe.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/data/app.so");
}
