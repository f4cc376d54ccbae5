#!/usr/bin/env bash
# Renders the main window on each of its seven panels after an exchange with the simulated
# board, the "Setup" dialog, the about box, the help window and the box of a port refused from
# the settings file, headless, at 100 % and 200 %, into PNG files: FOLDER/100/*.png and
# FOLDER/200/*.png (FOLDER: build-shots by default).
# SCALES="1 1.25 1.5 2" renders other scales as well.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
velanor_install_missing

out=$(realpath -m "${1:-$root/build-shots}")
build="$root/build"
velanor_release_build
cmake -S "$root" -B "$build" "${VELANOR_CMAKE_RELEASE[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target screenshots

for scale in ${SCALES:-1 2}; do
    percent=$(awk -v s="$scale" 'BEGIN { printf "%d", s * 100 }')
    rm -rf "${out:?}/$percent"
    QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR="$scale" "$build/tests/screenshots" "$out/$percent"
done
echo "Images dans $out"
