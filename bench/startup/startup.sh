#!/usr/bin/env bash
# Start-up benchmark: the time from exec to the end of the first frame, and the memory after 2 s of
# idling, of the Velloran program over a populated app folder and of an empty 1280 × 720 window,
# in the same run. Usage: bench/startup/startup.sh [build dir] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench}
runs=${2:-7}
if [ ! -x "$build/bench/velloran_startup_probe" ] || [ ! -x "$build/Velloran" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target velloran_startup_probe Velloran app >/dev/null
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
XDG_DATA_HOME="$folder" "$build/bench/velloran_startup_probe" prepare
python3 - "$build" "$folder" "$runs" <<'PY'
import json, os, statistics, subprocess, sys, time
build, folder, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
env = dict(os.environ, XDG_DATA_HOME=folder, VELLORAN_STARTUP_REPORT="1")
commands = {"app": [os.path.join(build, "Velloran")],
            "empty": [os.path.join(build, "bench", "velloran_startup_probe"), "empty"]}
out = {"app": [], "empty": []}
for _ in range(runs):
    for mode, args in commands.items():
        start = time.monotonic_ns()
        done = subprocess.run(args, capture_output=True, text=True, env=env, check=True, timeout=60)
        line = [l for l in done.stdout.splitlines() if l.startswith("{")][-1]
        r = json.loads(line)
        out[mode].append(((int(r["frameMonotonicNs"]) - start) / 1e6, r["rssMB"]))
def med(mode, i):
    return statistics.median(v[i] for v in out[mode])
app_ms, empty_ms = med("app", 0), med("empty", 0)
app_mb, empty_mb = med("app", 1), med("empty", 1)
print(f"first frame (from exec): app {app_ms:.1f} ms, empty window {empty_ms:.1f} ms, ratio {app_ms / empty_ms:.2f} (target <= 3)")
print(f"idle memory after 2 s:   app {app_mb:.1f} MB, empty window {empty_mb:.1f} MB, ratio {app_mb / empty_mb:.2f} (target <= 3)")
PY
