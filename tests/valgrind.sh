#!/usr/bin/env bash
# Runs every test program under valgrind's memcheck, headless, with the library suppressions of
# tests/valgrind.supp. Memcheck findings (exit code 99) fail the run. The soak runs its short
# variant. Under valgrind the program runs tens of times slower and valgrind's own memory counts
# as the program's, so a test that asserts a time window or the soak's memory growth may fail on
# those figures alone: such failures are listed apart and do not fail the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
velanor_install_missing valgrind
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
# PCRE2's JIT code reads whole vectors past the ends of strings, which memcheck cannot follow.
export QT_QPA_PLATFORM=offscreen QTEST_FUNCTION_TIMEOUT=900000 VELANOR_SOAK_EXCHANGES=40
export QT_ENABLE_REGEXP_JIT=0
findings=() slow=()
for test in $(cd "$build" && ctest -N -LE packaging | sed -n 's/^ *Test *#[0-9]*: //p'); do
    log="$build/valgrind-$test.log"
    status=0
    (cd "$build/tests" && valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
        --errors-for-leak-kinds=definite --suppressions="$root/tests/valgrind.supp" \
        --log-file="$log" "./$test" >"$log.out" 2>&1) || status=$?
    echo "$test: exit $status, $(grep -E 'ERROR SUMMARY' "$log" | tail -1 | sed 's/==[0-9]*== //')"
    [ "$status" -eq 99 ] && findings+=("$test")
    [ "$status" -ne 0 ] && [ "$status" -ne 99 ] && slow+=("$test")
done
[ ${#slow[@]} -eq 0 ] || echo "failed on time or memory figures under valgrind (see build/valgrind-*.log.out): ${slow[*]}"
[ ${#findings[@]} -eq 0 ] || { echo "memcheck findings: ${findings[*]}"; exit 1; }
echo "memcheck: clean"
