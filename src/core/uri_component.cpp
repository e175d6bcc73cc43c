#include "core/uri_component.h"

#include <QUrl>

namespace uri_component {

QString encode(const QString &text)
{
    // QUrl keeps the unreserved set (letters, digits, "-._~"); encodeURIComponent also keeps these.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

} // namespace uri_component
