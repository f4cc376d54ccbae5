#!/usr/bin/env bash
# shard.sh K N PROGRAM: runs the K-th of N shares of a QtTest program's test functions (every
# N-th, from the K-th), so that one long program runs as N tests side by side. Functions added
# later find their share by themselves.
set -euo pipefail
k=$1 n=$2 program=$3
mapfile -t functions < <("$program" -functions | sed 's/()$//')
share=()
for i in "${!functions[@]}"; do
    [ $((i % n)) -eq $((k - 1)) ] && share+=("${functions[$i]}")
done
[ ${#share[@]} -gt 0 ] || { echo "shard.sh: no function falls to share $k of $n" >&2; exit 1; }
exec "$program" "${share[@]}"
