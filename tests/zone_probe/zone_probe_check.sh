#!/usr/bin/env bash
# The zone probe lists exactly the tests that read the time zone, a rerun takes exactly those, in
# another zone too, and a rerun without a list fails.
#     zone_probe_check.sh <fixture program> <work dir>
set -uo pipefail
program=$1
work=$2
rm -rf "$work" && mkdir -p "$work"
list="$work/list"
fail() { echo "$1"; exit 1; }

VELLORAN_ZONE_PROBE="$list" "$program" --gtest_shuffle >"$work/probe.txt" 2>&1 || { cat "$work/probe.txt"; fail "the probed run failed"; }
expected="Reads.ALocalDateAndTime
Reads.LocalTimeOfAUtcMoment
Reads.TheClockInLocalTime
Reads.TheSystemZone
SetUpReads.ADayOfTheSuite
SetUpReads.NothingItself"
[ "$(cat "$list")" = "$expected" ] || { echo "listed:"; cat "$list"; fail "the list is not the tests that read the zone"; }

# A part of the program lists only its own tests.
VELLORAN_ZONE_PROBE="$list" "$program" --gtest_filter='Reads.The*:Stays.*' >"$work/part.txt" 2>&1 || fail "the part's run failed"
[ "$(cat "$list")" = "$(printf 'Reads.TheClockInLocalTime\nReads.TheSystemZone')" ] || { cat "$list"; fail "the part's list is wrong"; }

printf '%s\n' "$expected" >"$list"
TZ=Europe/Berlin VELLORAN_ZONE_RERUN="$list" "$program" >"$work/rerun.txt" 2>&1 || { cat "$work/rerun.txt"; fail "the rerun failed"; }
grep -q '^\[  PASSED  \] 6 tests' "$work/rerun.txt" || { cat "$work/rerun.txt"; fail "the rerun did not take the six listed tests"; }
grep -q 'Stays\.' "$work/rerun.txt" && fail "the rerun took a test that stays in UTC"

: >"$list"
VELLORAN_ZONE_RERUN="$list" "$program" >"$work/empty.txt" 2>&1 || fail "a rerun of no test failed"
grep -q '^\[  PASSED  \] 0 tests' "$work/empty.txt" || { cat "$work/empty.txt"; fail "an empty list ran tests"; }

rm -f "$list"
if VELLORAN_ZONE_RERUN="$list" "$program" >"$work/missing.txt" 2>&1; then
    fail "a rerun without a list passed"
fi
echo "ok"
