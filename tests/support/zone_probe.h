#pragma once

namespace zone_probe {

// Call after ::testing::InitGoogleTest.
//
// With VELLORAN_ZONE_PROBE=<file>, the run writes to <file> the names of its tests that read the
// time zone: the local-time functions of the C library (localtime, localtime_r, mktime, tzset) or
// the TZ variable, through which Qt and the standard library learn the zone. A read outside any
// test counts for the tests around it: before the first test for all of them, between two tests
// for both their suites.
//
// With VELLORAN_ZONE_RERUN=<file>, the run takes only the tests named in <file>; a missing file is
// an error (returns false), so that no test silently drops out of another zone's run.
bool install();

} // namespace zone_probe
