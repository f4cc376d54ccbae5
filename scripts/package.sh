#!/usr/bin/env bash
# Installs what is missing, builds Velanor for /usr with Debian's hardening flags, makes the
# Debian packages with CPack and prints their paths, one a line: velanor's, then velanor-cli's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
velanor_install_missing "${VELANOR_PACKAGE_TOOLS[@]}"

build="$root/build-package"
velanor_release_build
cmake -S "$root" -B "$build" "${VELANOR_CMAKE_RELEASE[@]}" -DCMAKE_INSTALL_PREFIX=/usr \
    -DVELANOR_HELP_DIR= -DVELANOR_CONFIG_FILE= -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target velanor velanor-cli velanor-board velanor_packaging
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/velanor_*.deb "$build"/velanor-cli_*.deb
