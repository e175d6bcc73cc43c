#pragma once

#include <QStringList>
#include <QtGlobal>

namespace testsupport {

// The debug messages written since the capture was installed (qInstallMessageHandler(captureMessages)).
inline QStringList &logged()
{
    static QStringList s_lines;
    return s_lines;
}

inline void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged().append(message);
}

} // namespace testsupport
