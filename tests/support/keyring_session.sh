#!/usr/bin/env bash
# Runs a program on a private D-Bus session bus, with or without a Secret Service on it.
#   keyring_session.sh with-keyring|without-keyring <program> [arguments...]
# with-keyring starts gnome-keyring-daemon (secrets only) with a new login keyring, unlocked, and
# waits until it serves org.freedesktop.secrets. without-keyring leaves the bus empty. The bus has no
# service folders, so nothing is started on demand (no keyring, no prompter). HOME and the XDG
# folders point into a temporary folder, removed at the end: no keyring of the user is touched.
# The program sees VELLORAN_KEYRING_SESSION set to the mode; the exit status is the program's.
set -u

mode=${1:-}
if [[ "$mode" != with-keyring && "$mode" != without-keyring ]] || [[ $# -lt 2 ]]; then
    echo "usage: $0 with-keyring|without-keyring <program> [arguments...]" >&2
    exit 2
fi
shift

if [[ -z "${VELLORAN_KEYRING_ROOT:-}" ]]; then
    root=$(mktemp -d "${TMPDIR:-/tmp}/velloran-keyring.XXXXXX") || exit 1
    trap 'rm -rf "$root"' EXIT
    mkdir -p "$root/bus"
    cat >"$root/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$root/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    VELLORAN_KEYRING_ROOT=$root dbus-run-session --config-file="$root/bus.conf" -- "$0" "$mode" "$@"
    exit $?
fi

# On the private bus from here on.
root=$VELLORAN_KEYRING_ROOT
unset VELLORAN_KEYRING_ROOT XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION \
    GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
export HOME=$root/home XDG_DATA_HOME=$root/data XDG_CONFIG_HOME=$root/config XDG_CACHE_HOME=$root/cache \
    XDG_RUNTIME_DIR=$root/run VELLORAN_KEYRING_SESSION=$mode
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

secrets_served() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true
}

daemon=
if [[ "$mode" == with-keyring ]]; then
    # The password on standard input creates the login keyring and unlocks it.
    printf '%s' "velloran-test-keyring" |
        gnome-keyring-daemon --foreground --unlock --components=secrets >"$root/daemon.log" 2>&1 &
    daemon=$!
    for _ in $(seq 100); do
        secrets_served && break
        kill -0 "$daemon" 2>/dev/null || break
        sleep 0.1
    done
    if ! secrets_served; then
        echo "keyring_session.sh: gnome-keyring-daemon did not start:" >&2
        cat "$root/daemon.log" >&2
        kill "$daemon" 2>/dev/null
        exit 1
    fi
fi

"$@"
status=$?
if [[ -n "$daemon" ]]; then
    kill "$daemon" 2>/dev/null
    wait "$daemon" 2>/dev/null
fi
exit $status
