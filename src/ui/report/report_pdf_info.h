#pragma once

// The document information the writer cannot set: Qt 6.4's QPdfWriter has no author. The entry is
// added by a standard incremental update at the end of the file (a new Info object with the old
// entries and /Author, a one-entry cross-reference section and a trailer pointing back with /Prev),
// which every reader applies over the original.

#include <QByteArray>
#include <QString>

namespace pdf_info {

// The file with /Author set; unchanged when its trailer cannot be read (no /Info, no startxref).
QByteArray withAuthor(const QByteArray &pdf, const QString &author);

} // namespace pdf_info
