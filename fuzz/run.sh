#!/usr/bin/env bash
# Runs one fuzz target for a bounded time over a scratch copy of its seeds (the checked-in seeds
# stay as they are); fails on any crash, hang, leak, memory blow-up or sanitizer report, whose input
# is left in the run folder.
#     run.sh <target> <seed folder> <run folder>
set -euo pipefail
target=$1
seeds=$2
run=$3
seconds=${VELLORAN_FUZZ_SECONDS:-20}

rm -rf "$run"
mkdir -p "$run/corpus" "$run/artifacts"
cp "$seeds"/* "$run/corpus/"

options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -error_exitcode=1 -timeout_exitcode=1
    -print_final_stats=1 -artifact_prefix="$run/artifacts/")
dict="$seeds.dict"
[ -f "$dict" ] && options+=(-dict="$dict")

export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1
"$target" "${options[@]}" "$run/corpus"
