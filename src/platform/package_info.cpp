/*
 * Answers from a replaceable source when one is set, otherwise from the version and build number
 * compiled in as macros.
 */
#include "platform/package_info.h"

#include <stdexcept>
#include <utility>

namespace package_info {

namespace {

std::function<PackageInfo()> &testingSource()
{
    // Being local, it is constructed on first use, even during another file's static
    // initialization.
    static std::function<PackageInfo()> source;
    return source;
}

// On the desktop the record is what the build was configured with.
PackageInfo buildRecord()
{
#if defined(VELLORAN_VERSION) && defined(VELLORAN_BUILD_NUMBER)
    PackageInfo info{QStringLiteral(VELLORAN_VERSION), QStringLiteral(VELLORAN_BUILD_NUMBER)};
    // An empty version counts as no record and falls through to the throw.
    if (!info.version.isEmpty())
        return info;
#endif
    throw std::runtime_error("package information not available");
}

} // namespace

PackageInfo installed()
{
    if (testingSource())
        return testingSource()();
    return buildRecord();
}

void setSourceForTesting(std::function<PackageInfo()> source)
{
    testingSource() = std::move(source);
}

} // namespace package_info
