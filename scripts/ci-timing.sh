#!/usr/bin/env bash
# Prints what the test build and the tests cost: wall times, compile time per program, the slowest
# translation units and links, and the slowest tests.
#     scripts/ci-timing.sh [build dir]     figures of the last build and test run there (build/test)
#     scripts/ci-timing.sh --cold [cores]  a fresh clone of HEAD built and tested as CI does, on two
#                                          cores (or the given taskset list) without the compiler cache,
#                                          with the CPU time of the whole run and of every compile
#     scripts/ci-timing.sh --warm [cores]  the same with a compiler cache of its own: one clone fills
#                                          it, a second clone in another folder is timed
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

report() {
    local build=$1
    local log="$build/.ninja_log"
    [ -f "$log" ] || { echo "no $log: build first" >&2; exit 1; }
    # The last build's entries only: ninja appends in order of completion, so end times only grow
    # within one build, and a new build starts again near zero.
    awk -F'\t' '
        NR == 1 { next }
        { if ($2 + 0 < prev) { delete s; delete e; delete o; n = 0 } prev = $2 + 0;
          n++; s[n] = $1 / 1000; e[n] = $2 / 1000; o[n] = $4 }
        END {
            first = -1; last = 0
            for (i = 1; i <= n; i++) {
                if (first < 0 || s[i] < first) first = s[i]
                if (e[i] > last) last = e[i]
                t = e[i] - s[i]
                if (o[i] ~ /\.o$/) {
                    cpu += t; units++
                    m = split(o[i], p, "/"); target = o[i]
                    for (j = 1; j <= m; j++) if (p[j] ~ /\.dir$/) { target = p[j]; sub(/\.dir$/, "", target) }
                    per[target] += t
                } else if (o[i] !~ /(autogen|timestamp|\.cxx|\.cpp|\.h|\.gch|verify_globs)/) {
                    links += t
                }
                printf "%.1f\t%s\n", t, o[i] > "/dev/stderr"
            }
            printf "build: %.0f s wall, %.0f s of compiling in %d units, %.0f s of linking\n", last - first, cpu, units, links
            printf "compile seconds per program or library:\n"
            for (k in per) printf "  %7.1f  %s\n", per[k], k | "sort -rn"
            close("sort -rn")
        }' "$log" 2>"$build/.timing-steps"
    echo "slowest units and links:"
    sort -rn "$build/.timing-steps" | grep -v -E 'autogen|timestamp|mocs_compilation.cpp$|verify_globs' | head -10 |
        awk -F'\t' '{ printf "  %7.1f  %s\n", $1, $2 }'
    rm -f "$build/.timing-steps"
    local tests="$build/Testing/Temporary/LastTest.log"
    if [ -f "$tests" ]; then
        echo "slowest tests:"
        grep -E '^[0-9]+/[0-9]+ Testing: |Test time = ' "$tests" | paste - - |
            sed -E 's/^[0-9]+\/[0-9]+ Testing: ([^\t]*)\t.*Test time = *([0-9.]+) sec.*/\2\t\1/' |
            sort -rn | head -8 | awk -F'\t' '{ printf "  %7.1f  %s\n", $1, $2 }'
        grep -h 'Total Test time' "$build"/Testing/Temporary/LastTest*.log 2>/dev/null | tail -1 || true
    fi
}

if [ "${1:-}" = "--cold" ]; then
    cores=${2:-0,1}
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    git -C "$root" clone -q "$root" "$work/clone"
    [ -d "$root/.deps" ] && cp -a "$root/.deps" "$work/clone/"
    start=$(date +%s)
    set +e
    (cd "$work/clone" && CCACHE_DISABLE=1 VELLORAN_CPU_LOG="$work/cpu.log" taskset -c "$cores" \
        python3 "$root/scripts/cpu-launcher.py" scripts/test.sh >"$work/out.txt" 2>&1)
    code=$?
    set -e
    echo "cold run on cores $cores: scripts/test.sh exited $code after $(($(date +%s) - start)) s"
    # The launcher's last line is the whole run (user, system).
    tail -1 "$work/cpu.log" | awk -F'\t' '{ printf "whole run: %.0f s user + %.0f s system CPU\n", $1, $2 }'
    [ $code -eq 0 ] || tail -30 "$work/out.txt"
    python3 "$root/scripts/cpu-report.py" "$work/cpu.log"
    report "$work/clone/build/test"
    grep -E '^Total Test time' "$work/out.txt" || true
    exit $code
fi

if [ "${1:-}" = "--warm" ]; then
    cores=${2:-0,1}
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    export CCACHE_DIR="$work/cache"
    for clone in fill timed; do
        git -C "$root" clone -q "$root" "$work/$clone"
        [ -d "$root/.deps" ] && cp -a "$root/.deps" "$work/$clone/"
        [ "$clone" = timed ] && ccache -z >/dev/null
        start=$(date +%s)
        set +e
        (cd "$work/$clone" && taskset -c "$cores" scripts/test.sh >"$work/$clone.txt" 2>&1)
        code=$?
        set -e
        echo "$clone run on cores $cores: scripts/test.sh exited $code after $(($(date +%s) - start)) s"
        [ $code -eq 0 ] || { tail -30 "$work/$clone.txt"; exit $code; }
    done
    ccache -s | sed -n '1,6p'
    report "$work/timed/build/test"
    grep -E '^Total Test time' "$work/timed.txt" || true
    exit 0
fi

report "${1:-$root/build/test}"
