#!/usr/bin/env bash
# The Windows build's tests under Wine, in a private Wine prefix and on a private X server:
#   1. the setup program run silently (/S): its files, Start-menu entry and "Apps & features"
#      entry checked, then uninstalled silently with nothing left but the saved configuration;
#   2. tst_wine.exe, one function at a time, against velanor-board with that function's faults,
#      the board's pseudo-terminal linked as COM5 in the prefix's dosdevices.
# tests/wine/run.sh WINDOWS_BUILD LINUX_BUILD (the Linux build holds tools/velanor-board)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win=$(cd "$1" && pwd)
board_program=$(cd "$2" && pwd)/tools/velanor-board
work="$win/wine-test.$$"
mkdir -p "$work"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
started=$SECONDS

board_pid=
cleanup() {
    [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    bash "$here/../xvfb.sh" stop "$work/xvfb" || true
    rm -rf "$work"
}
trap cleanup EXIT

bash "$here/../xvfb.sh" start "$work/xvfb" >/dev/null
export DISPLAY=":$(cat "$work/xvfb/display")"
wineboot --init >/dev/null 2>&1
wineserver -w
# The windows ask for Arial and Times New Roman; Liberation Sans and Serif share their metrics.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d "Liberation Sans" /f >/dev/null
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "Times New Roman" \
    /d "Liberation Serif" /f >/dev/null
echo "Préfixe Wine prêt en $((SECONDS - started)) s"

failures=0
fail() {
    echo "ÉCHEC : $*" >&2
    failures=$((failures + 1))
}

# 1. The setup program.
drive_c="$WINEPREFIX/drive_c"
installed="$drive_c/Program Files/Velanor"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velanor.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velanor'
wine "$win/velanor-1.0-setup.exe" /S
wineserver -w
for file in velanor.exe VELANOR.HLP LICENSE.txt uninstall.exe; do
    [ -f "$installed/$file" ] || fail "installation : $file manque"
done
cmp -s "$installed/velanor.exe" "$win/velanor.exe" || fail "installation : velanor.exe diffère"
[ -f "$shortcut" ] || fail "installation : pas de raccourci dans le menu Démarrer"
wine reg query "$uninstall_key" /v UninstallString 2>/dev/null | grep -q 'uninstall.exe' ||
    fail "installation : pas d'entrée dans « Applications et fonctionnalités »"
[ -f "$drive_c/velanor.ini" ] || fail "installation : c:\\velanor.ini n'a pas été créé"
printf '[ComPort1]\r\nPort=COM5\r\n' >"$drive_c/velanor.ini"

# 2. The serial exchanges, the installed program's twin built with the tests.
start_board() {
    rm -f "$WINEPREFIX/dosdevices/com5"
    "$board_program" --link="$WINEPREFIX/dosdevices/com5" "$@" </dev/null >"$work/board.log" 2>&1 &
    board_pid=$!
    for _ in $(seq 100); do
        [ -L "$WINEPREFIX/dosdevices/com5" ] && return 0
        sleep 0.1
    done
    fail "velanor-board n'a pas démarré"
}
stop_board() {
    kill "$board_pid" 2>/dev/null || true
    wait "$board_pid" 2>/dev/null || true
    board_pid=
}
run_case() {
    local function=$1
    shift
    start_board "$@"
    local case_started=$SECONDS watcher=
    if [ "$function" = vanishedBoardIsReported ]; then
        # The board goes away once the test has made its exchange and says so.
        local pid=$board_pid
        (
            for _ in $(seq 300); do
                [ -e "$vanish_file" ] && break
                sleep 0.1
            done
            kill -TERM "$pid" 2>/dev/null || true
        ) &
        watcher=$!
    fi
    if ! VELANOR_WINE_PORT=COM5 wine "$win/tests/wine/tst_wine.exe" "$function" \
        >"$work/$function.log" 2>&1; then
        fail "$function"
    fi
    grep -E '^(PASS|FAIL|QINFO|QWARN|   Loc|Totals)' "$work/$function.log" | grep -v 'initTestCase\|cleanupTestCase' || true
    echo "  ($function : $((SECONDS - case_started)) s)"
    [ -n "$watcher" ] && wait "$watcher"
    stop_board
}

export VELANOR_WINE_VANISH='Z:'"${work//\//\\}"'\vanish'
vanish_file="$work/vanish"
run_case echoThroughTheSetupDialog
run_case pressureByteForByte --pressure=1A,7F
run_case silentBoardTimesOut --silent
run_case wrongEchoFails --wrong-echo=5A
run_case flushTakesStaleCharacters --extra=ABCDE
run_case vanishedBoardIsReported
run_case missingPortCarriesTheWindowsError

# Pictures at 100 % and at 200 % (Wine's DPI setting), in WINDOWS_BUILD/screenshots.
to_windows() { echo "Z:${1//\//\\}"; }
export VELANOR_WINE_HELP=$(to_windows "$win/VELANOR.HLP")
for dpi in 96 192; do
    mkdir -p "$win/screenshots/$dpi"
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    VELANOR_WINE_SHOTS=$(to_windows "$win/screenshots/$dpi") run_case screenshots
done

# 3. Uninstalled: every file gone, the saved configuration kept as it was.
wine "$installed/uninstall.exe" /S
wineserver -w
for _ in $(seq 100); do
    [ -e "$installed" ] || break
    sleep 0.1
done
[ -e "$installed" ] && fail "désinstallation : $(ls "$installed" | tr '\n' ' ')reste(nt)"
[ -e "$shortcut" ] && fail "désinstallation : le raccourci reste"
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "désinstallation : l'entrée reste"
grep -q 'Port=COM5' "$drive_c/velanor.ini" ||
    fail "désinstallation : la configuration enregistrée n'est plus là"

echo "Tests sous Wine : $((SECONDS - started)) s, $failures échec(s)"
[ "$failures" -eq 0 ]
