/*
 * Keeps the version and build of the running program and formats them for use as text. load()
 * takes the platform's package record, passes its build number through buildFor and stores both
 * values, which the getters then return. Before load() succeeds both are empty, so full() and
 * display() are empty too.
 */
#include "core/app_info.h"

#include "core/version.h"
#include "platform/package_info.h"

#include <QDebug>
#include <QSysInfo>

#include <exception>

namespace {

QString s_version;
QString s_build;

} // namespace

QString AppInfo::version()
{
    return s_version;
}

QString AppInfo::build()
{
    return s_build;
}

QString AppInfo::platform()
{
#if defined(_WIN32)
    return QStringLiteral("windows");
#elif defined(__linux__)
    return QStringLiteral("linux");
#elif defined(__APPLE__)
    return QStringLiteral("macos");
#else
    return QSysInfo::kernelType().toLower();
#endif
}

QString AppInfo::full()
{
    if (s_version.isEmpty())
        return QString();
    if (s_build.isEmpty())
        return s_version;
    return s_version + QLatin1Char('+') + s_build;
}

QString AppInfo::display()
{
    if (s_version.isEmpty())
        return QString();
    if (s_build.isEmpty())
        return s_version;
    return s_version + QStringLiteral(" (") + s_build + QLatin1Char(')');
}

QString AppInfo::buildFor(const QString &platform, const QString &buildNumber, const QString &version)
{
    if (platform == QLatin1String("android"))
        return buildNumber;
    const std::optional<ParsedVersion> parsed = version::parse(version);
    if (!parsed)
        return buildNumber;
    // Minor and patch get two digits each and the last two stay 0: 2.3.4 gives 2000000 + 30000 +
    // 400 = 2030400. The order of versions holds while minor and patch stay below 100. The factors
    // are widened first so that a large major does not overflow int.
    const qint64 code =
        qint64(parsed->major) * 1000000 + qint64(parsed->minor) * 10000 + qint64(parsed->patch) * 100;
    return QString::number(code);
}

QCoro::Task<void> AppInfo::load()
{
    QString error;
    try {
        const PackageInfo info = package_info::installed();
        // Worked out before either field is written, so an exception here leaves the old pair
        // together.
        const QString build = buildFor(platform(), info.buildNumber, info.version);
        s_version = info.version;
        s_build = build;
        co_return;
    } catch (const std::exception &e) {
        // The failure stops here: the task still completes normally, and the caller sees it only
        // as unchanged fields.
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("erro desconhecido");
    }
    qDebug().noquote() << QStringLiteral("AppInfo: versão indisponível (") + error + QLatin1Char(')');
}

void AppInfo::setForTesting(const QString &version, const QString &build)
{
    s_version = version;
    s_build = build;
}
