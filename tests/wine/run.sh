#!/usr/bin/env bash
# The Windows build's tests under Wine, in a private Wine prefix and on a private X server:
#   1. the setup program run silently (/S) into a folder of the user's choice, then once more
#      without a folder, as a reinstallation: the same folder replaced and no second copy; its
#      files, the programs' icon, version and manifest, Start-menu entry and "Apps & features"
#      entry checked;
#   2. tst_wine.exe, one function at a time, against velanor-board with that function's faults,
#      the board's pseudo-terminal linked as COM5 in the prefix's dosdevices; the settings file
#      once more as a user who may change c:\velanor.ini but add no file beside it;
#   3. velanor-cli.exe, as installed, against velanor-board on COM5: one reading and its
#      journal, a series and its CSV, Ctrl+C in a series, a series whose chart another program
#      holds open, the conformance run on a healthy board and on a faulty one;
#   4. tst_layout.exe, the texts against their controls with the fonts of a Windows PC, at each
#      scale of the high-DPI settings; pictures of the four windows at 100 % and 200 %;
#   5. the uninstallation.
# tests/wine/run.sh WINDOWS_BUILD LINUX_BUILD (the Linux build holds tools/velanor-board and,
# built by its target windows_test_programs, tests/settings/windows/file_holder.exe)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win=$(cd "$1" && pwd)
board_program=$(cd "$2" && pwd)/tools/velanor-board
holder_exe=$(cd "$2" && pwd)/tests/settings/windows/file_holder.exe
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

# 1. The setup program, in a folder chosen at the first installation; the second finds it.
drive_c="$WINEPREFIX/drive_c"
installed="$drive_c/Labo/Velanor"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velanor.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velanor'
# /D takes the rest of the command line and no quotes: a folder without spaces.
wine "$win/velanor-1.0-setup.exe" /S '/D=C:\Labo\Velanor'
wineserver -w
rm "$installed/velanor.exe"
wine "$win/velanor-1.0-setup.exe" /S
wineserver -w
[ -e "$drive_c/Program Files/Velanor" ] &&
    fail "réinstallation : une seconde copie dans Program Files au lieu du dossier choisi"
for file in velanor.exe velanor-cli.exe VELANOR.HLP LICENSE.txt uninstall.exe; do
    [ -f "$installed/$file" ] || fail "installation : $file manque"
done
for program in velanor.exe velanor-cli.exe; do
    cmp -s "$installed/$program" "$win/$program" || fail "installation : $program diffère"
    # As Explorer shows it: its icon, its version and description, its manifest.
    "$here/resources.py" "$installed/$program" >"$work/resources"
    for kind in "groupe d'icônes" version manifeste "description : Velanor"; do
        grep -q "^$kind" "$work/resources" || fail "$program : pas de ressource « $kind »"
    done
done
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
    local case_started=$SECONDS watcher= language=()
    # On a French PC, where the system's own messages are French.
    [ "$function" = pulledBoardStopsTheSeriesInFrench ] && language=(LANG=fr_FR.UTF-8)
    if [ "$function" = vanishedBoardIsReported ] ||
        [ "$function" = pulledBoardStopsTheSeriesInFrench ]; then
        # The board goes away once the test has made its exchange and says so.
        local pid=$board_pid
        rm -f "$vanish_file"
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
        env VELANOR_WINE_PORT=COM5 "${language[@]}" wine "$win/tst_wine.exe" "$function"
    echo "  ($function : $((SECONDS - case_started)) s)"
    [ -n "$watcher" ] && wait "$watcher"
    stop_board
}

export VELANOR_WINE_VANISH='Z:'"${work//\//\\}"'\vanish'
vanish_file="$work/vanish"
run_case echoThroughTheSetupDialog
run_case lightsFollowTheLine
run_case pressureByteForByte --pressure=1A,7F
run_case silentBoardTimesOut --silent
run_case shortReplyKeepsWhatCame --short=1
run_case wrongEchoFails --wrong-echo=5A
run_case flushTakesStaleCharacters --extra=ABCDE
run_case vanishedBoardIsReported
run_case pulledBoardStopsTheSeriesInFrench --pressure=1A,7F
run_case missingPortCarriesTheWindowsError
run_case portsListedFromTheRegistry
run_case settingsKeptAtTheRootOfC
run_case seriesThroughTheMenu --pressure=1A,7F
VELANOR_WINE_QT_TRANSLATIONS=$(to_windows /usr/share/qt6/translations) run_case qtSpeaksFrench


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

# 3. velanor-cli.exe, as installed, against the board on COM5, as typed in a command prompt.
cli_exe="$installed/velanor-cli.exe"
# from_console FILE...: what velanor-cli wrote to a file or a pipe is in the console's code page,
# as Windows' own tools write there (so that `| findstr "effectuée"` finds its line): on a French
# PC, CP850. Wine's OEM code page here gives French letters the same bytes. Made UTF-8 in place.
from_console() {
    for file in "$@"; do
        iconv -f CP850 -t UTF-8 "$file" >"$file.utf8" && mv "$file.utf8" "$file"
    done
}
# run_cli NAME ARGUMENTS...: its standard output in $work/NAME.out, its error in NAME.err, its
# status in cli_status.
run_cli() {
    local name=$1
    shift
    cli_status=0
    wine "$cli_exe" "$@" >"$work/$name.out" 2>"$work/$name.err" || cli_status=$?
    from_console "$work/$name.out" "$work/$name.err"
}
# cli_ended NAME STATUS: whether it ended with STATUS; if not, a failure with what it wrote.
cli_ended() {
    [ "$cli_status" = "$2" ] && return 0
    fail "velanor-cli $1 : code $cli_status au lieu de $2"
    sed 's/^/    /' "$work/$1.out" "$work/$1.err" >&2
    return 1
}
# check_csv FILE: a CSV of whole rows under the series' header, each a pressure reading on its
# slot, read by Python's csv module; prints the number of rows.
check_csv() {
    python3 - "$1" <<'PYTHON'
import csv, datetime, sys
data = open(sys.argv[1], encoding="utf-8", newline="").read()
assert data.endswith("\r\n"), "la dernière ligne n'est pas entière"
rows = list(csv.reader(data.splitlines(keepends=True)))
assert rows[0] == ["créneau", "temps (s)", "heure", "fuseau", "commande", "statut", "ronflement",
                   "pression", "envoyé", "reçu", "écartés", "série"], rows[0]
for slot, row in enumerate(rows[1:]):
    assert int(row[0]) == slot and float(row[1]) >= slot, row
    datetime.datetime.fromisoformat(row[2])
    assert row[4:11] == ["pression", "ok", "26", "127", "02", "02 1A 7F", "0"], row
    assert row[11] == rows[1][11], row
    datetime.datetime.fromisoformat(row[11])
print(len(rows) - 1)
PYTHON
}

case_started=$SECONDS
start_board
# One reading, exactly as the window shows it, with its journal; by both names of the port.
printf '%s\n' '$02 $02 $1A $7F' 'Ronflement : 1A' 'Pression : 7F' 'Transmission effectuée.' \
    >"$work/pression.expected"
for port in COM5 '\\.\COM5'; do
    run_cli pression pression --port "$port" --journal "$(to_windows "$work/journal.txt")"
    if cli_ended pression 0; then
        cmp -s "$work/pression.out" "$work/pression.expected" && [ ! -s "$work/pression.err" ] ||
            fail "velanor-cli pression --port $port : $(cat "$work/pression.out" "$work/pression.err")"
    fi
done
# In a console: script(1) gives Wine a terminal, on which Wine's console shows what the program
# wrote there, its cursor sequences aside.
script -qec "wine $(printf '%q' "$cli_exe") --port COM5 pression" /dev/null </dev/null |
    sed 's/\x1b\[?25[hl]//g; s/\r//g' >"$work/console.out" || true
cmp -s "$work/console.out" "$work/pression.expected" ||
    fail "velanor-cli dans une console : $(cat -v "$work/console.out")"
[ "$(grep -c '^\[ *[0-9]* ms\] PC -> carte : "02"$' "$work/journal.txt")" = 2 ] &&
    [ "$(grep -c '^\[ *[0-9]* ms\] carte -> PC : "021A7F"$' "$work/journal.txt")" = 2 ] ||
    fail "velanor-cli --journal : $(cat "$work/journal.txt")"
run_cli absent pression --port COM9
if cli_ended absent 3; then
    grep -qx 'velanor-cli : COM9 : ouverture du port impossible : .*' "$work/absent.err" &&
        ! grep -q 'win error code' "$work/absent.err" ||
        fail "velanor-cli --port COM9 : $(cat "$work/absent.err")"
fi

# The help gives this system's examples: a COM port, the settings file with backslashes, no
# device of Linux.
run_cli aide --help
if cli_ended aide 0; then
    grep -q 'par exemple COM3' "$work/aide.out" && grep -qF 'c:\velanor.ini' "$work/aide.out" &&
        ! grep -q '/dev/' "$work/aide.out" || fail "velanor-cli --help : $(cat "$work/aide.out")"
fi

# A series in CSV.
run_cli serie pression --port COM5 --repeter 3 --csv "$(to_windows "$work/serie.csv")"
if cli_ended serie 0; then
    rows=$(check_csv "$work/serie.csv") && [ "$rows" = 3 ] ||
        fail "velanor-cli --repeter 3 --csv : ${rows:-CSV illisible}"
fi

# The series' files through the door: --remplacer puts a new file at the name, and another name
# of the old file keeps it as it was; a chart drawn from the CSV; one file for two uses refused
# before anything is written.
ln "$work/serie.csv" "$work/serie-avant.csv"
run_cli remplacer pression --port COM5 --csv "$(to_windows "$work/serie.csv")" --remplacer
if cli_ended remplacer 0; then
    rows=$(check_csv "$work/serie.csv") && [ "$rows" = 1 ] ||
        fail "velanor-cli --remplacer : ${rows:-CSV illisible}"
    rows=$(check_csv "$work/serie-avant.csv") && [ "$rows" = 3 ] ||
        fail "velanor-cli --remplacer a vidé l'ancien fichier : ${rows:-CSV illisible}"
fi
run_cli graphe graphique "$(to_windows "$work/serie-avant.csv")" "$(to_windows "$work/serie.svg")"
if cli_ended graphe 0; then
    grep -q '<svg' "$work/serie.svg" || fail "velanor-cli graphique : pas de SVG"
fi
cp "$work/serie-avant.csv" "$work/serie-garde.csv"
ln "$work/serie-avant.csv" "$work/serie-lien.csv"
run_cli meme graphique "$(to_windows "$work/serie-avant.csv")" "$(to_windows "$work/serie-lien.csv")"
if cli_ended meme 2; then
    cmp -s "$work/serie-avant.csv" "$work/serie-garde.csv" ||
        fail "velanor-cli graphique sur un même fichier : le CSV a changé"
fi

# Ctrl+C in a series, once the board has the third exchange's command: Wine hands the SIGINT
# that a terminal sends on Ctrl+C to the program's console control handler as CTRL_C_EVENT. The
# exchange under way ends and its row is written: the board saw as many exchanges as the CSV
# has rows.
exchanges() { echo $(($(grep -c 'PC -> carte : "02"' "$work/board.log") - ${1:-0})); }
exchanges_before=$(exchanges)
wine "$cli_exe" pression --port COM5 --duree 1h --csv "$(to_windows "$work/stop.csv")" \
    >"$work/stop.out" 2>"$work/stop.err" &
cli_pid=$!
for _ in $(seq 300); do
    [ "$(exchanges "$exchanges_before")" -ge 3 ] && break
    sleep 0.05
done
kill -INT "$cli_pid"
cli_status=0
wait "$cli_pid" || cli_status=$?
from_console "$work/stop.err"
if cli_ended stop 130; then
    rows=$(check_csv "$work/stop.csv") || rows=
    sent=$(exchanges "$exchanges_before")
    grep -q "série arrêtée : signal 2 reçu après $rows échange(s)" "$work/stop.err" &&
        [ -n "$rows" ] && [ "$rows" -ge 3 ] && [ "$sent" = "$rows" ] ||
        fail "velanor-cli, Ctrl+C : $(cat "$work/stop.err"), $sent envoi(s), ${rows:-?} ligne(s)"
fi
stop_board
echo "  (velanor-cli, une lecture, une série, Ctrl+C : $((SECONDS - case_started)) s)"

# A series of 6 whose chart another program holds open as a viewer may, sharing it for reading
# only, so that it cannot be replaced: the series goes on, every exchange has its row and the
# failure is told once. held_chart NAME RELEASE: the holder lets the chart go once the board
# has had RELEASE exchanges, or after the series when RELEASE is 0.
held_chart() {
    local name=$1 release=$2 before held=
    local chart="$work/$name.svg"
    before=$(exchanges)
    printf '<svg xmlns="http://www.w3.org/2000/svg"/>\n' >"$chart"
    cp "$chart" "$work/$name.placeholder"
    coproc holder { wine "$holder_exe" "$(to_windows "$chart")"; }
    local holder_pid=$holder_PID
    read -r held <&"${holder[0]}" || true
    if [ "${held%$'\r'}" != tenu ]; then
        fail "file_holder $name.svg : ${held:-rien}"
        echo >&"${holder[1]}" 2>/dev/null || true
        wait "$holder_pid" || true
        return 1
    fi
    wine "$cli_exe" pression --port COM5 --repeter 6 --csv "$(to_windows "$work/$name.csv")" \
        --graphique "$(to_windows "$chart")" >"$work/$name.out" 2>"$work/$name.err" &
    cli_pid=$!
    if [ "$release" -gt 0 ]; then
        for _ in $(seq 300); do
            [ "$(exchanges "$before")" -ge "$release" ] && break
            sleep 0.05
        done
        echo >&"${holder[1]}"
    fi
    cli_status=0
    wait "$cli_pid" || cli_status=$?
    from_console "$work/$name.out" "$work/$name.err"
    [ "$release" -gt 0 ] || echo >&"${holder[1]}"
    wait "$holder_pid" || true
    sent=$(exchanges "$before")
    rows=$(check_csv "$work/$name.csv") || rows=
    told=$(grep -c "^velanor-cli : .*$name\.svg : " "$work/$name.err" || true)
}
# The series' summary, which ends its standard error, aside.
summary='^\(Bilan\|Fichiers écrits\) : '
case_started=$SECONDS
start_board
if held_chart relache 4 && cli_ended relache 0; then
    [ "$sent" = 6 ] && [ "$rows" = 6 ] && [ "$told" = 1 ] &&
        [ "$(grep -cv "$summary" "$work/relache.err")" = 1 ] &&
        ! cmp -s "$work/relache.svg" "$work/relache.placeholder" &&
        xmllint --noout "$work/relache.svg" ||
        fail "velanor-cli, graphique relâché : $sent envoi(s), ${rows:-?} ligne(s), $(cat "$work/relache.err")"
fi
if held_chart tenu 0 && cli_ended tenu 4; then
    # Told once while the series went on, and once at the end that the chart is not written.
    [ "$sent" = 6 ] && [ "$rows" = 6 ] && [ "$told" = 2 ] &&
        [ "$(grep -cv "$summary" "$work/tenu.err")" = 2 ] &&
        cmp -s "$work/tenu.svg" "$work/tenu.placeholder" ||
        fail "velanor-cli, graphique tenu : $sent envoi(s), ${rows:-?} ligne(s), $(cat "$work/tenu.err")"
fi
stop_board
echo "  (velanor-cli, graphique tenu par un autre programme : $((SECONDS - case_started)) s)"

# The conformance run, on the healthy board and on one that echoes wrongly.
case_started=$SECONDS
start_board
run_cli conformite conformite --port COM5 --ecriture 300
stop_board
if cli_ended conformite 0; then
    [ "$(wc -l <"$work/conformite.out")" = 12 ] &&
        [ "$(sed -n '2,11p' "$work/conformite.out" | grep -c '  conforme$')" = 10 ] &&
        [ "$(tail -n 1 "$work/conformite.out")" = "La carte est conforme." ] ||
        fail "velanor-cli conformite : $(cat "$work/conformite.out")"
fi
start_board --wrong-echo=99
run_cli fautive conformite --port COM5
stop_board
if cli_ended fautive 1; then
    grep -q 'mauvais écho « 99 »' "$work/fautive.out" &&
        [ "$(tail -n 1 "$work/fautive.out")" = "La carte n'est pas conforme." ] ||
        fail "velanor-cli conformite, mauvais écho : $(cat "$work/fautive.out")"
fi
echo "  (velanor-cli conformite, deux cartes : $((SECONDS - case_started)) s)"

# 4. The texts against their controls, at each scale.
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

# 5. Uninstalled: every file gone, the saved configuration kept as it was.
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
