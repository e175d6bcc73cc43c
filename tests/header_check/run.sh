#!/usr/bin/env bash
# The header check refuses a header that does not include what it uses, and accepts one that does.
#     run.sh <source dir> <work dir> <c++ compiler>
set -uo pipefail
src=$1
work=$2
cxx=$3
rm -rf "$work"
cmake -S "$src/tests/header_check/fixture" -B "$work" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
    -DVELLORAN_SOURCE_DIR="$src" >/dev/null || { echo "fixture did not configure"; exit 1; }
# The unity build of both headers compiles: the fault shows only when each stands alone.
cmake --build "$work" --target fixture_like >/dev/null || { echo "fixture library did not build"; exit 1; }
cmake --build "$work" --target fixture_good >/dev/null || { echo "a header that stands alone was refused"; exit 1; }
if out=$(cmake --build "$work" --target fixture_bad 2>&1); then
    echo "a header that leans on another passed the check"
    exit 1
fi
grep -q "ledger.h" <<<"$out" || { echo "the failure does not name the header:"; echo "$out"; exit 1; }
grep -q "Entry" <<<"$out" || { echo "the failure does not name the missing type:"; echo "$out"; exit 1; }
echo "ok"
