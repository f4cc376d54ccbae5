#!/usr/bin/env bash
# The benchmarks, headless, each printing its figures beside its target: the software cost of
# an exchange, the idle cost, start-up time and memory against a bare Qt window of the same
# size with a menu bar, a label, buttons and a status line, and velanor-cli's against a bare Qt
# Core program; the cost of a chart as its series grows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
velanor_install_missing
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
bench="$build/bench"

echo "== 1. Software cost of an exchange"
"$bench/bench_exchange" 20000 2>/dev/null
echo
echo "== 2. Idle cost"
"$bench/bench_idle" 2>/dev/null
echo
echo "== 3. Start-up and memory (offscreen), medians of 10 launches each, taken in turn"
read -r _ _ width height < <("$bench/startup_velanor" "$(date +%s%N)" 2>/dev/null)
velanor=() bare=()
for _ in $(seq 10); do
    velanor+=("$("$bench/startup_velanor" "$(date +%s%N)" 2>/dev/null)")
    bare+=("$("$bench/startup_bare" "$(date +%s%N)" "$width" "$height" 2>/dev/null)")
done
median() { sort -n | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
vp=$(printf '%s\n' "${velanor[@]}" | awk '{print $1}' | median)
vm=$(printf '%s\n' "${velanor[@]}" | awk '{print $2}' | median)
bp=$(printf '%s\n' "${bare[@]}" | awk '{print $1}' | median)
bm=$(printf '%s\n' "${bare[@]}" | awk '{print $2}' | median)
awk -v vp="$vp" -v vm="$vm" -v bp="$bp" -v bm="$bm" -v w="$width" -v h="$height" 'BEGIN {
    printf "%-34s %16s %16s\n", "window " w "x" h, "first paint ms", "resident KiB"
    printf "%-34s %16.1f %16d\n", "Velanor main window", vp, vm
    printf "%-34s %16.1f %16d\n", "bare Qt window, text and buttons", bp, bm
    printf "ratio: start-up %.2fx (target <= 1.30x: %s), memory %.2fx (target <= 1.30x: %s)\n",
        vp / bp, vp / bp <= 1.3 ? "met" : "MISSED", vm / bm, vm / bm <= 1.3 ? "met" : "MISSED"
}'
echo
echo "== 4. velanor-cli: time to its end and peak memory, against a bare Qt Core program built"
echo "   the same way; medians of 30 runs each, taken in turn"
printf '%-22s %10s %10s %12s %12s\n' "" "cli ms" "bare ms" "cli KiB" "bare KiB"
for option in --help --version; do
    cli=() bare=()
    for _ in $(seq 30); do
        cli+=("$("$bench/process_cost" "$build/velanor-cli" "$option")")
        bare+=("$("$bench/process_cost" "$bench/bare_core" "$option")")
    done
    ct=$(printf '%s\n' "${cli[@]}" | awk '{print $1}' | median)
    cm=$(printf '%s\n' "${cli[@]}" | awk '{print $2}' | median)
    bt=$(printf '%s\n' "${bare[@]}" | awk '{print $1}' | median)
    bm=$(printf '%s\n' "${bare[@]}" | awk '{print $2}' | median)
    awk -v o="$option" -v ct="$ct" -v cm="$cm" -v bt="$bt" -v bm="$bm" 'BEGIN {
        printf "%-22s %10.2f %10.2f %12d %12d\n", "velanor-cli " o, ct, bt, cm, bm
        printf "ratio: time %.2fx (target <= 1.20x: %s), memory %.2fx (target <= 1.20x: %s)\n",
            ct / bt, ct / bt <= 1.2 ? "met" : "MISSED", cm / bm, cm / bm <= 1.2 ? "met" : "MISSED"
    }'
done
echo
echo "== 5. Chart: a day-long series' live chart, row by row; graphique on an hour and a day"
"$bench/bench_chart" 86400
QT_QPA_PLATFORM=offscreen "$bench/bench_chartpaint" 86400
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-22s %10s %12s %12s\n' "" "ms" "peak KiB" "SVG bytes"
for hours in 1 24; do
    /usr/bin/python3 "$root/bench/series_csv.py" $((hours * 3600)) "$work/$hours.csv"
    read -r ms kib < <("$bench/process_cost" "$build/velanor-cli" graphique "$work/$hours.csv" \
        "$work/$hours.svg")
    printf '%-22s %10.1f %12d %12d\n' "graphique, ${hours} h" "$ms" "$kib" \
        "$(stat -c %s "$work/$hours.svg")"
done
echo "== 6. The grid of a series at 1 s: lateness of each start after its slot, skipped slots"
echo "   (${VELANOR_GRID_SLOTS:-3600} slots: velanor-cli idle, then with a core busy; the window with a"
echo "   core busy and a busy message left open 20 s every minute)"
"$root/bench/grid.sh" "$build/velanor-cli" "$build/tools/velanor-board" "${VELANOR_GRID_SLOTS:-3600}" \
    "$bench/bench_windowgrid"

