#!/usr/bin/env bash
# Runs the cross-compiled Windows runner under Wine on a virtual X display, with a stand-in
# application library: the window's size at 96 DPI, the forwarded arguments, the plug-ins' order and
# the exit codes. Exits 77 (skipped) where Wine or Xvfb is not installed.
#     wine_smoke.sh <project root> <runner build dir>
set -euo pipefail
root=$1
out=$2

wine=$(command -v wine64 || command -v wine || true)
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64; fi
wineserver=$(command -v wineserver || true)
if [ -z "$wineserver" ] && [ -x /usr/lib/wine/wineserver64 ]; then wineserver=/usr/lib/wine/wineserver64; fi
if [ -z "$wine" ] || [ -z "$wineserver" ] || ! command -v xvfb-run >/dev/null; then
    echo "SKIPPED: Wine or Xvfb is not installed"
    exit 77
fi

work=$(mktemp -d)
cleanup() {
    "$wineserver" -k >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" HOME="$work"
cc=x86_64-w64-mingw32-gcc-posix

setup() { # <folder> [library source]
    mkdir -p "$1"
    cp "$out/Velloran.exe" "$1/"
    if [ $# -gt 1 ]; then
        mkdir -p "$1/data"
        $cc -shared -O1 -Wall -Wextra -Werror -o "$1/data/app.so" "$2"
    fi
}
run() { # <folder> args...: the exit code
    local dir=$1
    shift
    (cd "$dir" && timeout 120 xvfb-run -a -s "-screen 0 1920x1080x24" "$wine" Velloran.exe "$@" >"$dir/out.txt" 2>&1) && echo 0 || echo $?
}
fail() { echo "FAIL: $*" >&2; exit 1; }

# A new prefix; the runs start once Wine has finished setting it up.
"$wine" wineboot --init >/dev/null 2>&1 || true
"$wineserver" -w

setup "$work/ok" "$root/tests/runner/windows/stand_in_app.c"
code=$(run "$work/ok" a "b c")
[ "$code" = 0 ] || fail "closing the window gave exit code $code: $(cat "$work/ok/out.txt")"
[ -f "$work/ok/data/report.txt" ] || fail "the stand-in wrote no report"
# Written in Windows text mode.
report="$work/ok/report.txt"
tr -d '\r' <"$work/ok/data/report.txt" >"$report"
cat "$report"
grep -qx 'window 10 10 1280 720' "$report" || fail "window rectangle at 96 DPI"
grep -qx 'visible 1' "$report" || fail "the window is not shown after the first frame"
[ "$(grep '^argument ' "$report")" = $'argument a\nargument b c' ] || fail "arguments"
expected=$'plugin velloran.incoming_links\nplugin velloran.connectivity\nplugin velloran.model_bridge\nplugin velloran.speech_to_text\nplugin velloran.url_launcher\nplugin velloran.share_sheet'
[ "$(grep '^plugin ' "$report")" = "$expected" ] || fail "plug-in order"

setup "$work/missing"
code=$(run "$work/missing")
[ "$code" = 1 ] || fail "without data\\app.so the exit code is $code"

setup "$work/entryless" "$root/tests/runner/windows/entryless_app.c"
code=$(run "$work/entryless")
[ "$code" = 1 ] || fail "without the entry the exit code is $code"
echo "Velloran.exe under Wine: checked"
