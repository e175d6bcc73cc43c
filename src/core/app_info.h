#pragma once

#include <QCoroTask>
#include <QString>

// The application's version and build, read once at start from the platform's record of the
// installed application. Process-wide; written only by load() (and by tests), read synchronously.
class AppInfo {
public:
    static QString version(); // empty until load() succeeded
    static QString build();
    static QString platform(); // the operating system's name in lower case ("windows", "linux", "macos")
    // "" without a version; the version alone without a build; else version + "+" + build.
    static QString full();
    // "" without a version; the version alone without a build; else version + " (" + build + ")".
    static QString display();
    // On "android" the platform's build number as it is; otherwise, for a well-formed version,
    // major × 1000000 + minor × 10000 + patch × 100 as text, else the platform's build number.
    static QString buildFor(const QString &platform, const QString &buildNumber, const QString &version);
    // Reads the installed application's record and stores version and build. On failure writes
    // "AppInfo: versão indisponível (<error>)" to the debug console and keeps both fields.
    static QCoro::Task<void> load();
    // Sets both fields directly (tests only).
    static void setForTesting(const QString &version, const QString &build);
};
