#!/usr/bin/env bash
# Checks the include order, sets up, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs all tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
python3 "$root/scripts/check-layers.py"
"$root/scripts/setup.sh"

build="$root/build/test"
extra=()
if command -v ccache >/dev/null 2>&1; then
    extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Hits across clones in other folders, and for the files built on precompiled headers.
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
# scripts/ci-timing.sh counts the CPU of every compile and link through a launcher.
if [ -n "${VELLORAN_CPU_LOG:-}" ]; then
    extra=(-DCMAKE_CXX_COMPILER_LAUNCHER="$root/scripts/cpu-launcher.py${extra:+;ccache}")
fi
# Line tables are all the sanitizers' reports need, at half the compile time of full debug info.
# The developer tools and the benchmarks are left out: no test uses them.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DVELLORAN_SANITIZE=ON -DVELLORAN_TOOLS=OFF -DVELLORAN_BENCH=OFF "${extra[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
# Twice as many tests as cores: a good part of the suite waits on real time-outs of the network
# roads and the push channel, and other tests use those cores meanwhile.
status=0
ctest --output-on-failure -j"$(( $(nproc) * 2 ))" --timeout 600 || status=$?
if [ "$status" -ne 0 ]; then
    python3 "$root/scripts/ci-failures.py" "$build"
fi
exit "$status"
