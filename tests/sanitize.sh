#!/usr/bin/env bash
# Builds the whole suite a second time with AddressSanitizer and UndefinedBehaviorSanitizer
# (any finding ends the program) in build-asan, and runs it there, headless.
# tests/sanitize.sh build: builds only (.ci/run builds it while other tests run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
build="$root/build-asan"
velanor_compiler_cache
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELANOR_SANITIZE=ON \
    "${VELANOR_CMAKE_CACHE[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
[ "${1:-}" = build ] && exit 0
cd "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(velanor_test_jobs)"
