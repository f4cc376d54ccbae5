#!/usr/bin/env bash
# Runs every test program under valgrind's memcheck, headless, with the library suppressions of
# tests/valgrind.supp. Memcheck findings (exit code 99) fail the run. The soak runs its short
# variant. Under valgrind the program runs tens of times slower and valgrind's own memory counts
# as the program's, so a test that asserts a time window or the soak's memory growth may fail on
# those figures alone: such failures are listed apart and do not fail the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
velanor_install_missing valgrind python3 xvfb
build="$root/build"
velanor_release_build
cmake -S "$root" -B "$build" "${VELANOR_CMAKE_RELEASE[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
# PCRE2's JIT code reads whole vectors past the ends of strings, which memcheck cannot follow.
export QT_QPA_PLATFORM=offscreen QTEST_FUNCTION_TIMEOUT=900000 VELANOR_SOAK_EXCHANGES=40
export QT_ENABLE_REGEXP_JIT=0
findings=() slow=()
# Each CTest entry as CTest runs it (an X test through tests/xvfb.sh), with memcheck put in front of
# the test program; the X server's own entries and the packaging checks are not test programs. A
# program run in shares runs whole, once.
entries() {
    (cd "$build" && ctest --show-only=json-v1) | python3 -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    if test["name"].startswith("xvfb_") or "packaging" in props.get("LABELS", []):
        continue
    command = test["command"]
    if len(command) > 1 and command[1].endswith("/shard.sh"):  # bash shard.sh K N PROGRAM
        if command[2] != "1":
            continue
        test["name"], command = test["name"].rsplit("_", 1)[0], command[4:]  # the program whole
    at = 3 if command[0].endswith("/xvfb.sh") else 0  # xvfb.sh run STATE PROGRAM...
    env = [e for e in props.get("ENVIRONMENT", []) if not e.startswith("QTEST_FUNCTION_TIMEOUT=")]
    print("\x1e".join([test["name"], " ".join(env), "\x1f".join(command[:at]), "\x1f".join(command[at:])]))'
}
bash "$root/tests/xvfb.sh" start "$build/tests/xvfb"
trap 'bash "$root/tests/xvfb.sh" stop "$build/tests/xvfb"' EXIT
while IFS=$'\x1e' read -r test env before program; do
    IFS=$'\x1f' read -r -a before <<<"$before"
    IFS=$'\x1f' read -r -a program <<<"$program"
    log="$build/valgrind-$test.log"
    status=0
    # shellcheck disable=SC2086 # the entry's variables, one word each
    (cd "$build/tests" && env $env "${before[@]}" valgrind --tool=memcheck --error-exitcode=99 \
        --leak-check=full --errors-for-leak-kinds=definite \
        --suppressions="$root/tests/valgrind.supp" --log-file="$log" "${program[@]}" \
        >"$log.out" 2>&1) || status=$?
    echo "$test: exit $status, $(grep -E 'ERROR SUMMARY' "$log" | tail -1 | sed 's/==[0-9]*== //')"
    [ "$status" -eq 99 ] && findings+=("$test")
    [ "$status" -ne 0 ] && [ "$status" -ne 99 ] && slow+=("$test")
done < <(entries)
[ ${#slow[@]} -eq 0 ] || echo "failed on time or memory figures under valgrind (see build/valgrind-*.log.out): ${slow[*]}"
[ ${#findings[@]} -eq 0 ] || { echo "memcheck findings: ${findings[*]}"; exit 1; }
echo "memcheck: clean"
