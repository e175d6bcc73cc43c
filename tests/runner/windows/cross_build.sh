#!/usr/bin/env bash
# Cross-compiles the Windows runner (warnings are errors) and checks its resources: the icon with
# its seven sizes, the version "2.0.2" and the manifest's DPI awareness.
#     cross_build.sh <project root> <build dir>
set -euo pipefail
root=$1
out=$2

cmake -S "$root/src/runner/windows" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$out"

exe="$out/Velloran.exe"
rc="$out/resources.rc"
x86_64-w64-mingw32-windres -i "$exe" -O rc -o "$rc"

fail() { echo "FAIL: $*" >&2; exit 1; }

# The icon group 101 and the sizes of its images (256 is written as 0).
group=$(awk '/^101 14 \/\* RT_GROUP_ICON \*\//,/^END/' "$rc")
[ -n "$group" ] || fail "no icon group 101"
grep -q 'Has 7 elements' <<<"$group" || fail "the icon has not 7 images"
sizes=$(grep -o '"\\[0-7]*\\[0-7]*\\000\\000", 1, 32' <<<"$group" | sed -E 's/^"\\([0-7]+).*/\1/' | tr '\n' ' ')
[ "$sizes" = "020 030 040 060 100 200 000 " ] || fail "icon sizes (octal) are $sizes"

grep -q 'FILEVERSION 2, 0, 2, 0' "$rc" || fail "file version"
grep -q 'PRODUCTVERSION 2, 0, 2, 0' "$rc" || fail "product version"
for value in '"FileVersion", "2.0.2"' '"ProductVersion", "2.0.2"' '"ProductName", "Velloran"' \
    '"InternalName", "Velloran"' '"OriginalFilename", "Velloran.exe"' '"CompanyName", "Velloran"' \
    '"FileDescription", "Velloran"' '"Translation", 0x409, 1252'; do
    grep -qF "VALUE $value" "$rc" || fail "version value $value"
done

grep -q '^1 24 /\* RT_MANIFEST \*/' "$rc" || fail "no manifest"
grep -q 'PerMonitorV2</dpiAwareness>' "$rc" || fail "manifest: per-monitor DPI awareness v2"
grep -q 'level=""asInvoker""' "$rc" || fail "manifest: runs as the invoking user"
grep -q '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a' "$rc" || fail "manifest: Windows 10 and later"
echo "Velloran.exe: resources checked"
