#!/usr/bin/env bash
# Start-up benchmark: the time from exec to the end of the first frame (and to the first screen's
# content laid out under the intro), and the memory after 2 s of idling, of the Velloran program
# over a populated app folder and of an empty 1280 × 720 window, in the same run. The folder holds
# a saved profile of 3 clans and 2 players of the sample service with their wars cached as the app
# caches them. Usage: bench/startup/startup.sh [build dir] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench}
runs=${2:-7}
if [ ! -x "$build/bench/velloran_startup_probe" ] || [ ! -x "$build/Velloran" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target velloran_startup_probe Velloran app velloran-sample-service >/dev/null
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
folder=$(mktemp -d)
service_pid=
trap '[ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null; rm -rf "$folder"' EXIT
# The profile's data comes from a sample service of its own, stopped before the timed starts.
"$build/tools/sample-service/velloran-sample-service" --port 0 >"$folder/service.out" 2>/dev/null &
service_pid=$!
url=
for _ in $(seq 100); do
    url=$(sed -n 's/^listening \(http:\/\/.*\)$/\1/p' "$folder/service.out" | head -n 1)
    [ -n "$url" ] && break
    sleep 0.1
done
[ -n "$url" ] || { echo "the sample service did not start" >&2; exit 1; }
# Three clans ("#2PQ8" first) and two members of the first.
read -r clans players < <(python3 - "$url" <<'PY'
import json, sys, urllib.parse, urllib.request
url = sys.argv[1]
state = json.load(urllib.request.urlopen(urllib.request.Request(url + "/_control/live", data=b"{}", method="POST")))
clans = state["clans"][:3]
wars = json.load(urllib.request.urlopen(url + "/api/clans/" + urllib.parse.quote(clans[0]) + "/wars"))
players = [line["tag"] for line in wars["ended"]["wars"][0]["players"][:2]]
print(",".join(clans), ",".join(players))
PY
)
XDG_DATA_HOME="$folder" "$build/bench/velloran_startup_probe" prepare "$url/api" "$clans" "$players"
kill "$service_pid" 2>/dev/null
wait "$service_pid" 2>/dev/null || true
service_pid=
rm -f "$folder/service.out"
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
        content = (int(r["contentMonotonicNs"]) - start) / 1e6 if "contentMonotonicNs" in r else None
        out[mode].append(((int(r["frameMonotonicNs"]) - start) / 1e6, r["rssMB"], content))
def med(mode, i):
    return statistics.median(v[i] for v in out[mode])
# Runs in turn, app then empty window: each ratio is taken pair by pair, then the median and the
# smallest of them, which a loaded machine moves least.
def ratios(i):
    return sorted(a[i] / e[i] for a, e in zip(out["app"], out["empty"]))
app_ms, empty_ms = med("app", 0), med("empty", 0)
app_mb, empty_mb = med("app", 1), med("empty", 1)
frame, memory = ratios(0), ratios(1)
print(f"first frame (from exec): app {app_ms:.1f} ms, empty window {empty_ms:.1f} ms, ratio median {statistics.median(frame):.2f}, min {frame[0]:.2f} (target <= 2.5)")
if all(v[2] is not None for v in out["app"]):
    content = sorted(v[2] / e[0] for v, e in zip(out["app"], out["empty"]))
    print(f"first screen laid out under the intro: app {med('app', 2):.1f} ms, ratio to the empty window's frame median {statistics.median(content):.2f}, min {content[0]:.2f}")
print(f"idle memory after 2 s:   app {app_mb:.1f} MB, empty window {empty_mb:.1f} MB, ratio median {statistics.median(memory):.2f}, min {memory[0]:.2f} (target <= 3)")
PY
