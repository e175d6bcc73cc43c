#!/usr/bin/env bash
# Installs what the build, the tests and the app need: Debian packages (only the missing ones)
# and the fonts from the npm registry. Safe to run again; quick when everything is present.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
    cmake ninja-build g++ pkg-config ccache mold git
    qt6-base-dev qt6-websockets-dev qt6-httpserver-dev qt6-svg-dev qcoro-qt6-dev
    libsimdjson-dev nlohmann-json3-dev libqrencode-dev qtkeychain-qt6-dev zlib1g-dev libgl-dev
    libxcb1-dev libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev qt6-translations-l10n
    poppler-utils openssl ca-certificates nodejs npm
    fonts-material-design-icons-iconfont
    gnome-keyring libsecret-1-0 dbus-daemon
    g++-mingw-w64-x86-64-posix wine64 xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# A node/npm that did not come from Debian is fine too.
if command -v npm >/dev/null 2>&1; then
    filtered=()
    for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
    missing=("${filtered[@]}")
fi
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    echo "setup: installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Fonts: Nunito and Lilita One from the npm registry, the icon font from Debian. The TTF packages
# carry no licence text; the same families' web packages carry the SIL OFL text, taken from there.
fonts="$root/.deps/fonts"
if [ ! -f "$fonts/.complete-2" ]; then
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    (cd "$tmp" && npm pack --silent @expo-google-fonts/nunito@0.4.2 @expo-google-fonts/lilita-one@0.4.1 \
        @fontsource/nunito@5.3.0 @fontsource/lilita-one@5.3.0 >/dev/null)
    mkdir -p "$fonts"
    for t in "$tmp"/expo-google-fonts-*.tgz; do
        d="$tmp/x" && rm -rf "$d" && mkdir -p "$d"
        tar -xzf "$t" -C "$d"
        find "$d" -name '*.ttf' -exec cp {} "$fonts/" \;
    done
    tar -xzOf "$tmp"/fontsource-nunito-5.3.0.tgz package/LICENSE >"$fonts/OFL-Nunito.txt"
    tar -xzOf "$tmp"/fontsource-lilita-one-5.3.0.tgz package/LICENSE >"$fonts/OFL-LilitaOne.txt"
    cp /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf "$fonts/"
    cp /usr/share/doc/fonts-material-design-icons-iconfont/copyright "$fonts/LICENSE-MaterialIcons.txt"
    touch "$fonts/.complete-2"
fi

# The desktop opens "velloran:" links with the program that scripts/run.sh builds.
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
entry=$(cat <<DESKTOP
[Desktop Entry]
Type=Application
Name=Velloran
Comment=Tarvok of Clans war stats for leaders and players
Exec="$root/build/run/Velloran" %u
Icon=$root/assets/brand/app_icon.png
Terminal=false
Categories=Game;
MimeType=x-scheme-handler/velloran;
DESKTOP
)
if [ "$(cat "$apps/velloran.desktop" 2>/dev/null)" != "$entry" ]; then
    mkdir -p "$apps"
    printf '%s\n' "$entry" >"$apps/velloran.desktop"
    if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database -q "$apps" || true; fi
    if command -v xdg-mime >/dev/null 2>&1; then xdg-mime default velloran.desktop x-scheme-handler/velloran || true; fi
fi
