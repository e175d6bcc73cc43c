#pragma once

#include <QString>

#include <functional>

// The platform's record of the installed application.
struct PackageInfo {
    QString version;     // "2.0.2" style
    QString buildNumber; // the platform's own build number
};

namespace package_info {

// The installed application's record. Throws std::runtime_error when the platform cannot report it.
PackageInfo installed();

// Replaces where installed() reads from (tests only); an empty function restores the build's record.
void setSourceForTesting(std::function<PackageInfo()> source);

} // namespace package_info
