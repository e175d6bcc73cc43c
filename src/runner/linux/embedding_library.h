#pragma once

// The application library data/app.so beside the program, loaded at run time, and its embedding
// table.

#include "runner/common/velloran_embedding.h"

#include <QLibrary>
#include <QString>

class EmbeddingLibrary {
public:
    // Loads the library; on failure error() says why and table() is null.
    explicit EmbeddingLibrary(const QString &path);

    const VelloranEmbedding *table() const { return m_table; }
    QString error() const { return m_error; }

    // data/app.so in the program's folder.
    static QString besideProgram();

private:
    QLibrary m_library;
    const VelloranEmbedding *m_table = nullptr;
    QString m_error;
};
