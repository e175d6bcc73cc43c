#!/usr/bin/env bash
# Sets up, builds the app and the sample service, starts the service on 127.0.0.1 and the app against it.
# Without a display the window is created offscreen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

port=${VELLORAN_SAMPLE_PORT:-8787}
build="$root/build/run"
extra=()
command -v ccache >/dev/null 2>&1 && extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELLORAN_API_BASE_URL="http://127.0.0.1:$port/api" "${extra[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target Velloran app velloran-sample-service

[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
"$build/tools/sample-service/velloran-sample-service" --port "$port" &
service=$!
trap 'kill $service 2>/dev/null; wait $service 2>/dev/null' EXIT
"$build/Velloran" "$@"
