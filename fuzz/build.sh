#!/usr/bin/env bash
# Configures and builds the fuzz targets with clang, in their own tree, with two jobs (the test that
# runs this takes two of CTest's slots).
#     build.sh <clang++> <fuzz targets folder> <build dir> [cmake options...]
set -euo pipefail
cxx=$1
src=$2
out=$3
shift 3

cmake -S "$src" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" "$@" >/dev/null
cmake --build "$out" -j 2
