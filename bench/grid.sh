#!/usr/bin/env bash
# The grid of a series at the shortest interval (1 s) against velanor-board: how late after its
# slot each exchange starts, from the CSV file's "temps (s)" (median, 99th percentile, largest,
# in ms), and how many slots were skipped. velanor-cli idle, then with a busy loop child taking a
# core; given BENCH-WINDOWGRID, the window too (bench_windowgrid on a private X server), with a
# core busy and, every minute, a busy message left open 20 s over the series.
# An hour each by default: run by bench/run.sh, never by CTest. VELANOR_GRID_RUNS picks runs
# among "cli-idle cli-busy window-busy"; VELANOR_GRID_REALTIME=1 runs the programs (not the busy
# loop) at a real-time priority, to tell their own lateness from a loaded machine's waking.
# Usage: grid.sh VELANOR-CLI VELANOR-BOARD [SLOTS] [BENCH-WINDOWGRID]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$1 board=$2 slots=${3:-3600} window=${4:-}
runs=${VELANOR_GRID_RUNS:-cli-idle cli-busy${window:+ window-busy}}
work=$(mktemp -d)
board_pid='' busy_pid=''
cleanup() {
    [ -n "$busy_pid" ] && kill "$busy_pid" 2>/dev/null
    [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null
    "$root/tests/xvfb.sh" stop "$work/xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$board" >"$work/board.log" 2>&1 &
board_pid=$!
for _ in $(seq 50); do [ -s "$work/board.log" ] && break; sleep 0.1; done
port=$(head -1 "$work/board.log")
printf '[ComPort1]\r\nPort=%s\r\n' "$port" >"$work/velanor.ini"

# figures NAME: the figures of the file NAME.csv.
figures() {
    python3 - "$work/$1.csv" "$1" <<'PY'
import csv, statistics, sys
rows = list(csv.DictReader(open(sys.argv[1], encoding='utf-8', newline='')))
late = sorted(float(r['temps (s)']) * 1000 - int(r['créneau']) * 1000
              for r in rows if r['statut'] != 'créneau sauté')
skipped = sum(r['statut'] == 'créneau sauté' for r in rows)
p99 = late[min(len(late) - 1, int(0.99 * len(late)))]
print(f"{sys.argv[2]:<12} {len(rows):>6} {statistics.median(late):>10.2f} {p99:>10.2f} "
      f"{late[-1]:>10.2f} {skipped:>8}")
PY
}

busy() { sh -c 'while :; do :; done' & busy_pid=$!; }
idle() { kill "$busy_pid"; busy_pid=''; }

priority=()
[ "${VELANOR_GRID_REALTIME:-0}" = 1 ] && priority=(chrt -f 1)

printf '%-12s %6s %10s %10s %10s %8s\n' "" "slots" "median ms" "p99 ms" "max ms" "skipped"
for run in $runs; do
    case $run in
    cli-*)
        [ "$run" = cli-busy ] && busy
        "${priority[@]}" "$cli" --config "$work/velanor.ini" pression --repeter "$slots" --intervalle 1s \
            --csv "$work/$run.csv" --remplacer 2>/dev/null || true
        ;;
    window-busy)
        "$root/tests/xvfb.sh" start "$work/xvfb" >/dev/null
        busy
        "$root/tests/xvfb.sh" run "$work/xvfb" "${priority[@]}" "$window" "$port" "$work/$run.csv" "$slots" \
            60 20 2>/dev/null
        ;;
    esac
    [ -n "$busy_pid" ] && idle
    figures "$run"
done
