#!/usr/bin/env bash
# Installs what is missing, builds and installs Velanor for the current user, and starts it.
# With no board adapter plugged in (no /dev/ttyUSB* or /dev/ttyACM*), the board simulator is
# started first on a pseudo-terminal reachable at a fixed path; on a first run a configuration
# file naming that path is written, so that "Charger" (Ctrl+C) connects the program to it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
velanor_install_missing

prefix="$HOME/.local"
config="$HOME/.config/velanor/velanor.ini"
state="$HOME/.local/state/velanor"
board_link="$state/carte-simulee"
build="$root/build-run"

velanor_release_build
cmake -S "$root" -B "$build" "${VELANOR_CMAKE_RELEASE[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DVELANOR_CONFIG_FILE="$config" >/dev/null
cmake --build "$build" -j"$(nproc)" --target velanor velanor-cli velanor-board velanor_packaging
cmake --install "$build" >/dev/null
# The desktop entry now bears the application's id; an entry left under its former name would
# show Velanor twice in the menus.
rm -f "$prefix/share/applications/velanor.desktop"

if ! compgen -G "/dev/ttyUSB*" >/dev/null && ! compgen -G "/dev/ttyACM*" >/dev/null; then
    # Writable by the user alone, whatever the umask: a settings file that others could have
    # written may not name a pseudo-terminal, the simulated board's included.
    (umask 022 && mkdir -p "$state" "$(dirname "$config")")
    "$prefix/bin/velanor-board" --link="$board_link" >"$state/carte-simulee.log" 2>&1 &
    board=$!
    trap 'kill "$board" 2>/dev/null || true' EXIT
    for _ in $(seq 50); do [ -e "$board_link" ] && break; sleep 0.1; done
    if [ ! -e "$config" ]; then
        (umask 022 && printf '[ComPort1]\r\nPort=%s\r\nBaudRate=19200\r\nStopBits=1\r\nDataBits=8\r\nParity=None\r\nFlowControl=None\r\n' \
            "$board_link" >"$config")
    elif ! grep -q "^Port=$board_link" "$config"; then
        echo "Votre configuration $config est conservée : elle ne désigne pas la carte simulée."
        echo "Pour utiliser la carte simulée, renommez ce fichier et relancez ce script."
    fi
    echo "Carte simulée sur $board_link ; ses échanges sont notés dans $state/carte-simulee.log"
    echo "Dans Velanor : Fichier > Charger (Ctrl+C), puis « Activer », puis « ? »."
fi
"$prefix/bin/velanor"
