#!/usr/bin/env bash
# The grid of a series at the shortest interval (1 s) against velanor-board: how late after its
# slot each exchange starts, from the CSV file's "temps (s)" (median, 99th percentile, largest,
# in ms), and how many slots were skipped; idle, then with a busy loop child taking a core.
# An hour each by default: run by bench/run.sh, never by CTest.
# Usage: grid.sh VELANOR-CLI VELANOR-BOARD [SLOTS]
set -euo pipefail
cli=$1 board=$2 slots=${3:-3600}
work=$(mktemp -d)
board_pid='' busy_pid=''
cleanup() {
    [ -n "$busy_pid" ] && kill "$busy_pid" 2>/dev/null
    [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$board" >"$work/board.log" 2>&1 &
board_pid=$!
for _ in $(seq 50); do [ -s "$work/board.log" ] && break; sleep 0.1; done
printf '[ComPort1]\r\nPort=%s\r\n' "$(head -1 "$work/board.log")" >"$work/velanor.ini"

# run NAME: one series of $slots slots, then its figures.
run() {
    "$cli" --config "$work/velanor.ini" pression --repeter "$slots" --intervalle 1s \
        --csv "$work/$1.csv" --remplacer 2>/dev/null || true
    python3 - "$work/$1.csv" "$1" <<'PY'
import csv, statistics, sys
rows = list(csv.DictReader(open(sys.argv[1], encoding='utf-8', newline='')))
late = sorted(float(r['temps (s)']) * 1000 - int(r['créneau']) * 1000
              for r in rows if r['statut'] != 'créneau sauté')
skipped = sum(r['statut'] == 'créneau sauté' for r in rows)
p99 = late[min(len(late) - 1, int(0.99 * len(late)))]
print(f"{sys.argv[2]:<10} {len(rows):>6} {statistics.median(late):>10.2f} {p99:>10.2f} "
      f"{late[-1]:>10.2f} {skipped:>8}")
PY
}

printf '%-10s %6s %10s %10s %10s %8s\n' "" "slots" "median ms" "p99 ms" "max ms" "skipped"
run idle
sh -c 'while :; do :; done' &
busy_pid=$!
run busy
