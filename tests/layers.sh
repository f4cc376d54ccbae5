#!/usr/bin/env bash
# scripts/check-layers.sh passes on the tree, and catches each include across the layers and each
# member defined outside its class's library planted in a copy of it, naming the file and line.
# Usage: layers.sh SOURCE-TREE
set -uo pipefail
root=$1
check=$root/scripts/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
"$check" "$root" >"$work/out" 2>&1 || { echo "FAIL : the tree itself:"; cat "$work/out"; failed=1; }

# One copy of the sources, each planted line taken out again after its check.
mkdir "$work/tree"
cp -r "$root"/{files,serial,settings,exchange,series,app,modules,cli,tools,tests} "$work/tree"
# planted FILE LINE WHAT EXPECTED: the copy where FILE ends with LINE must fail, with EXPECTED
# after the file and line number.
planted() {
    cp "$work/tree/$1" "$work/kept"
    printf '%s\n' "$2" >>"$work/tree/$1"
    local lines
    lines=$(wc -l <"$work/tree/$1")
    if "$check" "$work/tree" >"$work/out" 2>&1; then
        echo "FAIL : $1 $3 passed"
        failed=1
    elif ! grep -q "^$1:$lines: $4" "$work/out"; then
        echo "FAIL : $1 $3, not named:" && cat "$work/out"
        failed=1
    else
        echo "ok   : $(head -n 1 "$work/out")"
    fi
    cp "$work/kept" "$work/tree/$1"
}
# plant FILE HEADER: FILE includes HEADER.
plant() { planted "$1" "#include \"$2\"" "including $2" "includes .*/$2,"; }
# plant_member FILE CLASS: FILE defines a member of CLASS.
plant_member() { planted "$1" "void $2::Planted() {}" "defining $2::Planted" "defines a member of $2,"; }
plant files/FileDoorLinux.cpp IniFile.h   # the files below the settings file
plant serial/ComSettings.cpp IniFile.h     # the line below the settings file
plant serial/TComPort.h Unit1.h            # the line below the window
plant settings/IniFile.cpp Transaction.h   # the settings file below the exchanges
plant settings/ConfigurationFile.h Journal.h
plant exchange/Transaction.cpp SetupDialog.h
plant exchange/Journal.cpp CsvFile.h         # the exchanges below the series
plant series/Chart.cpp Session.h            # the series engine apart from the command line
plant series/ExchangeText.cpp Session.h
plant series/CsvFile.cpp Unit1.h
plant cli/main.cpp Unit1.h                 # the command line apart from the window
plant cli/Session.h TComLed.h
plant app/Unit1.cpp Session.h              # the window apart from the command line
plant app/ModuleSelection.cpp ModuleTable.h # the window below its module panels
plant modules/Pressure.cpp CliOptions.h
plant tools/TrafficPrinter.cpp Chart.h
plant tools/BoardSimulator.cpp TComPort.h  # the simulator apart from everything
plant tests/serial/tst_serialport.cpp TComLed.h  # a library's tests link that library only
plant tests/settings/tst_windowsprofile.cpp Unit1.h
plant tests/cli/tst_cli.cpp FormProbe.h
plant tests/support/PtyPeer.cpp Transaction.h
plant_member settings/IniFile.cpp TComPort  # the port's class whole in the serial line
plant_member app/Unit1.cpp Session          # the command line's whole in it
[ "$failed" -eq 0 ]
