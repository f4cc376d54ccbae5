#!/usr/bin/env bash
# A pressure series against velanor-board whose faults change while it runs (stray, short, late
# and garbled replies, silence, slow characters) and whose pressure changes every 0.7 s, then
# the check of every row against the board's own log, and of the exit status against the rows.
# Usage:
#   run_series.sh VELANOR_CLI VELANOR_BOARD DURATION INTERVAL OUTDIR [--tableur]
# DURATION and INTERVAL as velanor-cli takes them (e.g. 30min 2s).
set -euo pipefail
cli=$1 board=$2 duration=$3 interval=$4 out=$5
shift 5
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
rm -f "$out"/series.csv "$out"/series.svg "$out"/journal.txt "$out"/board.log "$out"/control
mkfifo "$out/control"
# The control line stays open for the whole run: the board reads one switch line at a time.
exec 3<>"$out/control"
"$board" <&3 >"$out/board.log" 2>&1 &
board_pid=$!
trap 'kill $board_pid 2>/dev/null || true; exec 3>&-' EXIT
for _ in $(seq 50); do [ -s "$out/board.log" ] && break; sleep 0.1; done
port=$(head -1 "$out/board.log")

faults=("clear" "extra=XY" "clear" "short=2" "clear" "late=ZZ@300" "clear" "silent"
        "clear" "late=QQ@2500" "clear" "char-delay=450" "clear" "garbage=4" "clear" "lower")
drive() {
    local step=0 pressure=0
    while :; do
        sleep 0.7
        pressure=$(((pressure + 7) % 256))
        printf 'pressure=%02X,%02X\n' $((255 - pressure)) "$pressure" >&3
        step=$((step + 1))
        if [ $((step % 10)) -eq 0 ]; then
            printf '%s\n' "clear ${faults[$(((step / 10) % ${#faults[@]}))]}" >&3
        fi
    done
}
drive &
driver_pid=$!

status=0
printf '[ComPort1]\r\nPort=%s\r\n' "$port" >"$out/velanor.ini"
"$cli" --config "$out/velanor.ini" pression --duree "$duration" \
    --intervalle "$interval" --csv "$out/series.csv" --remplacer --graphique "$out/series.svg" \
    --journal "$out/journal.txt" "$@" || status=$?
kill $driver_pid
wait $driver_pid 2>/dev/null || true
sleep 0.3
kill -INT $board_pid
wait $board_pid || true
echo "velanor-cli : code de sortie $status"
/usr/bin/python3 "$here/check_series.py" "$out/series.csv" "$out/board.log" "$interval" "$status"
