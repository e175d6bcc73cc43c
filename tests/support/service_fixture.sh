#!/usr/bin/env bash
# Starts or stops the sample service for a test run.
#   service_fixture.sh start <service-binary> <state-file>
#   service_fixture.sh stop  <service-binary> <state-file>
# start leaves the service running in its own session (ports picked by the service) and writes the
# state file: pid=…, http=http://127.0.0.1:P, https=https://127.0.0.1:Q. stop ends that process and
# removes the state file; it succeeds when the service is already gone.
set -u

action=${1:-}
binary=${2:-}
state=${3:-}
if [[ -z "$action" || -z "$binary" || -z "$state" ]]; then
    echo "usage: $0 start|stop <service-binary> <state-file>" >&2
    exit 2
fi

# Whether the pid still runs the service binary (pids are reused; a zombie has no executable).
runs_service() {
    [[ "$(readlink -f "/proc/$1/exe" 2>/dev/null)" == "$(readlink -f "$binary")" ]]
}

stop_pid() {
    local pid=$1
    runs_service "$pid" || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        runs_service "$pid" || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    return 0
}

state_pid() {
    [[ -f "$state" ]] && sed -n 's/^pid=//p' "$state" | head -n 1
}

case "$action" in
start)
    if [[ ! -x "$binary" ]]; then
        echo "sample service binary not found or not executable: $binary" >&2
        exit 1
    fi
    # A service left over from an interrupted run.
    old=$(state_pid)
    [[ -n "$old" ]] && stop_pid "$old"
    rm -f "$state" "$state.out" "$state.err"
    mkdir -p "$(dirname "$state")"

    # Own session and no inherited descriptors, so that neither the end of this test nor ctest's
    # wait for output ties the service to it.
    setsid "$binary" --port 0 --tls-port 0 </dev/null >"$state.out" 2>"$state.err" &
    pid=$!

    http= https=
    for _ in $(seq 200); do
        http=$(sed -n 's/^listening \(http:\/\/.*\)$/\1/p' "$state.out" | head -n 1)
        https=$(sed -n 's/^listening \(https:\/\/.*\)$/\1/p' "$state.out" | head -n 1)
        [[ -n "$http" && -n "$https" ]] && break
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "sample service exited before listening; its stderr:" >&2
            cat "$state.err" >&2
            exit 1
        fi
        sleep 0.1
    done
    if [[ -z "$http" || -z "$https" ]]; then
        echo "sample service did not report both listeners within 20 s; its stderr:" >&2
        cat "$state.err" >&2
        stop_pid "$pid"
        exit 1
    fi
    printf 'pid=%s\nhttp=%s\nhttps=%s\n' "$pid" "$http" "$https" >"$state.tmp"
    mv "$state.tmp" "$state"
    echo "sample service $pid at $http and $https"
    ;;
stop)
    pid=$(state_pid)
    [[ -n "$pid" ]] && stop_pid "$pid"
    rm -f "$state"
    ;;
*)
    echo "unknown action: $action (start or stop)" >&2
    exit 2
    ;;
esac
exit 0
