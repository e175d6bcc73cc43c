#pragma once

#include <QString>

namespace testsupport {

// A file of the checked-in test data (tests/data/fixtures). The folder comes from the test's
// environment, VELLORAN_TEST_FIXTURES, which CTest sets; a build's compile lines carry no paths of
// the checkout, so that a compiler cache serves clones in other folders.
QString fixturePath(const QString &name);

} // namespace testsupport
