/*
 * Joins a fixture's name to the folder from the environment; without that folder the test fails
 * and the path is empty.
 */
#include "fixture_files.h"

#include <gtest/gtest.h>

namespace testsupport {

QString fixturePath(const QString &name)
{
    const QString folder = qEnvironmentVariable("VELLORAN_TEST_FIXTURES");
    if (folder.isEmpty()) {
        ADD_FAILURE() << "VELLORAN_TEST_FIXTURES is not set: run the tests through CTest";
        return QString();
    }
    return folder + QLatin1Char('/') + name;
}

} // namespace testsupport
