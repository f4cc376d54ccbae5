#!/usr/bin/env bash
# Fuzzes the configuration file's loader with libFuzzer (clang), AddressSanitizer and
# UndefinedBehaviorSanitizer, from the seed corpus of real-looking files. Usage:
#   tests/fuzz/run.sh [executions]     (10 million by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/scripts/deps.sh"
velanor_install_missing clang libclang-rt-dev
runs=${1:-10000000}
build="$root/build-fuzz"
CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here"/corpus/* "$work/"
# Allocation stacks and a large quarantine only slow the search; a finding still stops it.
export ASAN_OPTIONS=malloc_context_size=0:quarantine_size_mb=8
"$build/fuzz_configuration" -runs="$runs" -max_len=4096 -artifact_prefix="$build/" -print_final_stats=1 "$work" 2>&1 |
    grep -E "^#[0-9]+ +(INITED|DONE)|stat::number_of_executed_units|stat::peak_rss|ERROR|SUMMARY|Done|Test unit written"
