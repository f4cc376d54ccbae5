#!/usr/bin/env bash
# A short series in each CSV form against velanor-board with its faults changing as it runs,
# checked row by row against the board's log, read by Python's csv, pandas and LibreOffice Calc
# in the French locale, and its chart, redrawn from each CSV file by the command "graphique",
# rendered by rsvg-convert. Usage: test_series.sh VELANOR_CLI VELANOR_BOARD WORKDIR
# The series lasts 30 s, a slot a second: its last slot starts at 29 s, so its chart's time
# axis, in steps of 5 s, ends at 30 s; its readings are bytes, up to 255.
set -euo pipefail
cli=$1 board=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
"$here/run_series.sh" "$cli" "$board" 30s 1s "$work/rfc" >"$work/rfc.out" 2>&1 &
rfc=$!
"$here/run_series.sh" "$cli" "$board" 30s 1s "$work/tableur" --tableur >"$work/tableur.out" 2>&1 &
tableur=$!
status=0
wait $rfc || status=1
wait $tableur || status=1
cat "$work/rfc.out" "$work/tableur.out"
[ $status -eq 0 ] || exit 1
# LibreOffice names what it writes after the file it read: two names, two sheets.
cp "$work/rfc/series.csv" "$work/rfc.csv"
cp "$work/tableur/series.csv" "$work/tableur.csv"
/usr/bin/python3 "$here/check_readers.py" "$work" "$work/rfc.csv" "$work/tableur.csv"
for form in rfc tableur; do
    "$cli" graphique "$work/$form/series.csv" "$work/$form/redrawn.svg"
    cmp "$work/$form/series.svg" "$work/$form/redrawn.svg"
    /usr/bin/python3 "$here/check_chart.py" "$work/$form/series.csv" "$work/$form/series.svg" \
        "$work/$form" 30 255
done
