#!/usr/bin/env bash
# The reliability runs, each printing its figures: the full fault soak (10,000 exchanges), the
# time-out, vanishing-device and exclusive-access tests, the configuration file's crash-safety
# run (1,000 kills) and fuzzing (10 million executions), the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and under valgrind. Usage:
#   bench/reliability.sh [soak-seed]      (VELANOR_SOAK_EXCHANGES overrides the 10,000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
velanor_install_missing
build="$root/build"
velanor_release_build
cmake -S "$root" -B "$build" "${VELANOR_CMAKE_RELEASE[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen QTEST_FUNCTION_TIMEOUT=7200000
figures() { grep -E "QINFO|^(PASS|FAIL)|Totals" | sed 's/^QINFO  : [^)]*) *//; s/^QINFO  : [^ ]* //'; }

echo "== Fault soak"
VELANOR_SOAK_EXCHANGES=${VELANOR_SOAK_EXCHANGES:-10000} ${1:+VELANOR_SOAK_SEED=$1} \
    "$build/tests/tst_soak" 2>&1 | figures
echo "== Time-outs at their real values, a vanishing device, descriptors, a second program"
"$build/tests/tst_faults" 2>&1 | figures
echo "== Wrong paths"
"$build/tests/tst_serialport" openFailures 2>&1 | figures
echo "== Configuration file: crash safety"
"$build/tests/crash_safety" "$build/tests/settings/config_saver" 1000
echo "== Configuration file: fuzzing"
bash "$root/tests/fuzz/run.sh" 10000000
echo "== Sanitizers"
bash "$root/tests/sanitize.sh" | tail -3
echo "== Valgrind memcheck"
bash "$root/tests/valgrind.sh"
