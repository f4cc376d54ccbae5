#!/usr/bin/env bash
# Installs what is missing, builds Velanor and runs every test headless.
# scripts/test.sh build: builds only (.ci/run builds the package while the suite runs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
velanor_install_missing
velanor_french_locale

build="$root/build"
# Built as the package is (scripts/package.sh), so that the suite tests the objects it ships.
velanor_release_build
cmake -S "$root" -B "$build" "${VELANOR_CMAKE_RELEASE[@]}"
cmake --build "$build" -j"$(nproc)"
[ "${1:-}" = build ] && exit 0
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(velanor_test_jobs)"
