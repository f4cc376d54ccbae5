#!/usr/bin/env bash
# The Windows build's tests under Wine, in a private Wine prefix and on a private X server:
#   1. the setup program run silently (/S): its files, Start-menu entry and "Apps & features"
#      entry checked, then uninstalled silently with nothing left but the saved configuration;
#   2. tst_wine.exe, one function at a time, against velanor-board with that function's faults,
#      the board's pseudo-terminal linked as COM5 in the prefix's dosdevices; the settings file
#      once more as a user who may change c:\velanor.ini but add no file beside it;
#   3. tst_layout.exe, the texts against their controls with the fonts of a Windows PC, at each
#      scale of the high-DPI settings; pictures of the four windows at 100 % and 200 %.
# tests/wine/run.sh WINDOWS_BUILD LINUX_BUILD (the Linux build holds tools/velanor-board)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win=$(cd "$1" && pwd)
board_program=$(cd "$2" && pwd)/tools/velanor-board
work="$win/wine-test.$$"
mkdir -p "$work"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
# Wine hands the environment on: the Windows programs know only the Windows platform.
unset QT_QPA_PLATFORM
started=$SECONDS

board_pid=
user_dir=
cleanup() {
    [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    if [ -n "$user_dir" ]; then
        as_user wineserver -k 2>/dev/null || true
        chmod -R u+w "$user_dir" && rm -rf "$user_dir"
    fi
    bash "$here/../xvfb.sh" stop "$work/xvfb" || true
    rm -rf "$work"
}
trap cleanup EXIT

bash "$here/../xvfb.sh" start "$work/xvfb" >/dev/null
export DISPLAY=":$(cat "$work/xvfb/display")"
wineboot --init >/dev/null 2>&1
wineserver -w
# The windows ask for Arial and Times New Roman: Liberation Sans and Serif under those names.
# (Wine's font replacements give GDI the alias, but Qt lists fonts by their own names.)
"$here/fonts.py" "$WINEPREFIX/drive_c/windows/Fonts"
echo "Préfixe Wine prêt en $((SECONDS - started)) s"

failures=0
fail() {
    echo "ÉCHEC : $*" >&2
    failures=$((failures + 1))
}
to_windows() { echo "Z:${1//\//\\}"; }
# run_test NAME LOG COMMAND...: a Windows test program, its QtTest log written to LOG (a Windows
# program's standard output does not reach a file here), and shown whole when it fails.
run_test() {
    local name=$1 log=$2
    shift 2
    if "$@" -o "$(to_windows "$log"),txt" >"$log.wine" 2>&1; then
        iconv -f WINDOWS-1252 -t UTF-8 "$log" | grep -E '^(PASS   : TestWine|QINFO|Totals)' |
            grep -v 'initTestCase\|cleanupTestCase' || true
    else
        fail "$name"
        iconv -f WINDOWS-1252 -t UTF-8 "$log" "$log.wine" 2>/dev/null | sed 's/^/    /' || true
    fi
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
    run_test "$function" "$work/$function.log" \
        env VELANOR_WINE_PORT=COM5 wine "$win/tst_wine.exe" "$function"
    echo "  ($function : $((SECONDS - case_started)) s)"
    [ -n "$watcher" ] && wait "$watcher"
    stop_board
}

export VELANOR_WINE_VANISH='Z:'"${work//\//\\}"'\vanish'
vanish_file="$work/vanish"
run_case echoThroughTheSetupDialog
run_case pressureByteForByte --pressure=1A,7F
run_case silentBoardTimesOut --silent
run_case shortReplyKeepsWhatCame --short=1
run_case wrongEchoFails --wrong-echo=5A
run_case flushTakesStaleCharacters --extra=ABCDE
run_case vanishedBoardIsReported
run_case missingPortCarriesTheWindowsError
run_case portsListedFromTheRegistry
run_case settingsKeptAtTheRootOfC

# The settings file as a standard user sees the root of C: the file is theirs to change, the
# folder takes no new file. A prefix of that user's own (Wine wants its owner), in a folder
# that the user can reach; as root the user is nobody, otherwise the caller.
user_dir=$(mktemp -d /tmp/velanor-wine-user.XXXXXX)
chmod 755 "$user_dir"
as_user() {
    if [ "$(id -u)" = 0 ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups \
            env HOME="$user_dir" WINEPREFIX="$user_dir/prefix" "$@"
    else
        env HOME="$user_dir" WINEPREFIX="$user_dir/prefix" "$@"
    fi
}
[ "$(id -u)" = 0 ] && chown 65534:65534 "$user_dir"
cp "$win/tst_wine.exe" "$user_dir/"
as_user wineboot --init >/dev/null 2>&1
as_user wineserver -w
printf '[ComPort1]\r\nPort=COM5\r\n' >"$user_dir/prefix/drive_c/velanor.ini"
chmod 666 "$user_dir/prefix/drive_c/velanor.ini"
chmod a-w "$user_dir/prefix/drive_c"
case_started=$SECONDS
run_test "settingsKeptAtTheRootOfC (utilisateur standard)" "$user_dir/user.log" \
    as_user wine "$user_dir/tst_wine.exe" settingsKeptAtTheRootOfC
echo "  (settingsKeptAtTheRootOfC, utilisateur standard : $((SECONDS - case_started)) s)"
as_user wineserver -k 2>/dev/null || true
chmod u+w "$user_dir/prefix/drive_c"
rm -rf "$user_dir"
user_dir=

# The texts against their controls, at each scale.
for scale in 1 1.25 1.5 2; do
    printf 'tst_layout à %s : ' "$scale"
    run_test "tst_layout à $scale" "$work/layout-$scale.log" \
        env QT_SCALE_FACTOR="$scale" wine "$win/tst_layout.exe"
done

# Pictures at 100 % and at 200 % (Wine's DPI setting), in WINDOWS_BUILD/screenshots.
export VELANOR_WINE_HELP=$(to_windows "$win/VELANOR.HLP")
for dpi in 96 192; do
    mkdir -p "$win/screenshots/$dpi"
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    VELANOR_WINE_SHOTS=$(to_windows "$win/screenshots/$dpi") run_case screenshots
done

# 4. Uninstalled: every file gone, the saved configuration kept as it was.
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
