#!/usr/bin/env bash
# Fuzzes the configuration file's loader with libFuzzer (clang), AddressSanitizer and
# UndefinedBehaviorSanitizer, from the seed corpus of real-looking files. Usage:
#   tests/settings/fuzz/run.sh [executions] [processes]
# (10 million executions by default, shared among as many processes as the machine has cores)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
source "$root/scripts/deps.sh"
velanor_install_missing clang libclang-rt-dev
runs=${1:-10000000}
processes=${2:-$(nproc)}
build="$root/build-fuzz"
CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Allocation stacks and a large quarantine only slow the search; a finding still stops it.
export ASAN_OPTIONS=malloc_context_size=0:quarantine_size_mb=8
# Each process starts from its own copy of the seed corpus, with a seed of its own.
fuzz() {
    local corpus="$work/$1"
    mkdir "$corpus"
    cp "$here"/corpus/* "$corpus/"
    # The whole output goes to build-fuzz/fuzz-<process>.log: how far a long run has come.
    "$build/fuzz_configuration" -runs="$2" -max_len=4096 -artifact_prefix="$build/" \
        -print_final_stats=1 "$corpus" 2>&1 | tee "$build/fuzz-$1.log" |
        grep -E "^#[0-9]+ +(INITED|DONE)|stat::number_of_executed_units|stat::peak_rss|ERROR|SUMMARY|Done|Test unit written" |
        sed "s/^/[$1] /"
}
pids=()
for process in $(seq "$processes"); do
    fuzz "$process" $((runs / processes + (process <= runs % processes))) &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
