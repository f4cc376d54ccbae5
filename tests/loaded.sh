#!/usr/bin/env bash
# Runs a command with every core kept busy beside it by ordinary-priority CPU burners, one a
# core: what the suite must pass, since its tests judge times only against the bounds the
# program states. Usage:
#   tests/loaded.sh COMMAND...        e.g. tests/loaded.sh scripts/test.sh
set -euo pipefail
burners=()
stop() { kill "${burners[@]}" 2>/dev/null || true; }
trap stop EXIT
for _ in $(seq "$(nproc)"); do
    bash -c 'while :; do :; done' &
    burners+=($!)
done
"$@"
