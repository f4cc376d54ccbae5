#!/usr/bin/env bash
# Builds the Debian packages, velanor (the window) and velanor-cli (the command line alone),
# lints them, checks that velanor-cli pulls in no library of the desktop, installs and purges
# velanor-cli alone, then both: checks the installed programs and files where the desktop expects
# them, purges them and checks that nothing of them is left.
# Run as root (or with sudo at hand) on a Debian 12 machine; needs no display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
velanor_install_missing "${VELANOR_PACKAGE_TOOLS[@]}" "${VELANOR_PACKAGE_CHECK_TOOLS[@]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

app=io.github.velanor.Velanor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
pass() { echo "ok   : $1"; passed=$((passed + 1)); }
fail() { echo "ÉCHEC : $1"; failed=$((failed + 1)); }
check() { # check DESCRIPTION COMMAND...
    local what="$1"
    shift
    if "$@" >"$work/out" 2>&1; then pass "$what"; else fail "$what" && cat "$work/out"; fi
}

bash "$root/scripts/package.sh" >"$work/debs"
deb=$(grep '/velanor_[^/]*\.deb$' "$work/debs")
cli_deb=$(grep '/velanor-cli_[^/]*\.deb$' "$work/debs")
for package in "$deb" "$cli_deb"; do
    echo "Paquet : $package"
    dpkg-deb --info "$package" | sed -n '/Package:/,$p'
    echo " Depends: $(dpkg-deb -f "$package" Depends)"
done

echo "== Lintian, AppStream, entrée de bureau"
# Informational tags are shown too; only errors and warnings fail.
for package in "$deb" "$cli_deb"; do
    name=$(dpkg-deb -f "$package" Package)
    if lintian --fail-on error,warning --display-info "$package" >"$work/lintian" 2>&1; then
        pass "lintian $name sans erreur ni avertissement"
    else
        fail "lintian $name"
    fi
    grep -v '^running with root privileges' "$work/lintian" || true
done
dpkg-deb -x "$deb" "$work/tree"
check "appstreamcli validate" \
    appstreamcli validate --no-net "$work/tree/usr/share/metainfo/$app.metainfo.xml"
check "appstreamcli validate-tree (entrée, icône, métadonnées ensemble)" \
    appstreamcli validate-tree --no-net "$work/tree"
check "desktop-file-validate" \
    desktop-file-validate "$work/tree/usr/share/applications/$app.desktop"

echo "== Dépendances"
# The libraries of a desktop, by their Debian packages.
desktop='^(libqt6(gui|widgets|opengl|dbus|xcbqpa)6|libx11-|libxcb|libgl1|libglx|libegl|libopengl|libfontconfig|libfreetype|libdbus-)'
dpkg-deb -f "$cli_deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' >"$work/cli-depends"
check "velanor-cli dépend de Qt Core" grep -qx libqt6core6 "$work/cli-depends"
check "velanor-cli ne dépend d'aucune bibliothèque du bureau" \
    sh -c "! grep -E '$desktop' '$work/cli-depends'"
# What apt would install for it on a system where nothing is installed yet: an empty package
# status, the machine's own package lists.
: >"$work/empty-status"
apt-get install --simulate -o Dir::State::status="$work/empty-status" "$cli_deb" 2>&1 |
    sed -n 's/^Inst \([^ ]*\) .*/\1/p' >"$work/cli-closure"
check "sur un système vide, velanor-cli amène Qt Core et ses dépendances" \
    sh -c "grep -qx libqt6core6 '$work/cli-closure' && grep -qx velanor-cli '$work/cli-closure'"
check "… et aucune bibliothèque du bureau ($(wc -l <"$work/cli-closure") paquets)" \
    sh -c "! grep -E '$desktop' '$work/cli-closure'"
# The same search finds them in what the window's package brings.
apt-get install --simulate -o Dir::State::status="$work/empty-status" "$deb" 2>&1 |
    sed -n 's/^Inst \([^ ]*\) .*/\1/p' >"$work/window-closure"
check "… alors qu'elle en trouve dans ce qu'amène velanor" grep -qE "$desktop" "$work/window-closure"
check "velanor garde ses dépendances : Qt Widgets, la police" \
    sh -c "dpkg-deb -f '$deb' Depends | grep -q libqt6widgets6 &&
           dpkg-deb -f '$deb' Depends | grep -q fonts-liberation2"

echo "== velanor-cli seul"
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$cli_deb" >/dev/null
dpkg -L velanor-cli >"$work/cli-files"
check "velanor n'est pas installé avec lui" \
    sh -c "! dpkg-query -W -f='\${db:Status-Abbrev}' velanor 2>/dev/null | grep -q '^ii'"
for path in /usr/bin/velanor-cli /usr/share/man/man1/velanor-cli.1.gz \
    /usr/share/bash-completion/completions/velanor-cli \
    /usr/share/doc/velanor-cli/copyright /usr/share/doc/velanor-cli/changelog.gz; do
    check "installé : $path" test -s "$path"
done
check "velanor-cli ne charge aucune bibliothèque du bureau" \
    "$root/tests/cli/cli-libraries.sh" /usr/bin/velanor-cli
check "velanor-cli --version" sh -c "[ \"\$(velanor-cli --version)\" = 'velanor-cli $(dpkg-deb -f "$cli_deb" Version)' ]"
check "velanor-cli ports" velanor-cli ports
check "sans configuration ni --port : code 2, qui dit quoi faire" \
    sh -c "velanor-cli echo 2>'$work/err'; [ \$? -eq 2 ] && grep -q -- '--port NOM' '$work/err'"
check "man velanor-cli" sh -c "[ \"\$(man -w velanor-cli)\" = /usr/share/man/man1/velanor-cli.1.gz ]"
check "apt-get purge velanor-cli" \
    env DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -qq velanor-cli
left=""
while IFS= read -r path; do
    [ -d "$path" ] && [ ! -L "$path" ] && continue
    if [ -e "$path" ] || [ -L "$path" ]; then left+=" $path"; fi
done <"$work/cli-files"
if [ -z "$left" ]; then pass "rien ne reste de velanor-cli"; else fail "restent :$left"; fi

echo "== Installation des deux paquets"
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$deb" "$cli_deb" >/dev/null
dpkg -L velanor velanor-cli >"$work/files"

for path in /usr/bin/velanor /usr/bin/velanor-cli /usr/bin/velanor-board \
    /usr/share/velanor/VELANOR.HLP /usr/share/bash-completion/completions/velanor-cli \
    /usr/share/applications/$app.desktop /usr/share/metainfo/$app.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/$app.svg \
    /usr/share/icons/hicolor/48x48/apps/$app.png /usr/share/icons/hicolor/256x256/apps/$app.png \
    /usr/share/man/man1/velanor.1.gz /usr/share/man/man1/velanor-cli.1.gz \
    /usr/share/man/man1/velanor-board.1.gz \
    /usr/share/doc/velanor/copyright /usr/share/doc/velanor/changelog.gz; do
    check "installé : $path" test -s "$path"
done
check "l'icône 48 px et 256 px ont leur taille" \
    sh -c "file /usr/share/icons/hicolor/48x48/apps/$app.png | grep -q '48 x 48' &&
           file /usr/share/icons/hicolor/256x256/apps/$app.png | grep -q '256 x 256'"
check "l'entrée de bureau lance /usr/bin/velanor avec l'icône du paquet" \
    sh -c "grep -qx 'Exec=/usr/bin/velanor' /usr/share/applications/$app.desktop &&
           grep -qx 'Icon=$app' /usr/share/applications/$app.desktop"
check "les binaires installés n'ont aucun chemin de recherche de bibliothèques" \
    "$root/packaging/check-runpath.sh" --none /usr/bin/velanor /usr/bin/velanor-cli \
    /usr/bin/velanor-board

echo "== Pages de manuel"
for page in velanor velanor-cli velanor-board; do
    check "man -w $page" sh -c "[ \"\$(man -w $page)\" = /usr/share/man/man1/$page.1.gz ]"
    check "man $page sans avertissement de mise en page" \
        sh -c "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings $page 2>&1 >/dev/null | grep . && exit 1 || exit 0"
done
# Each option that a program's --help lists, its manual page describes.
for program in velanor-board velanor-cli; do
    LC_ALL=C.UTF-8 MANWIDTH=200 man "$program" 2>/dev/null >"$work/$program-page"
    missing=""
    for option in $("$program" --help | grep -o '^  --[a-z-]*' | sed 's/^  //'); do
        grep -q -- "$option" "$work/$program-page" || missing+=" $option"
    done
    if [ -z "$missing" ]; then pass "$program(1) décrit chaque option"; else fail "$program(1) sans :$missing"; fi
done
LC_ALL=C.UTF-8 MANWIDTH=200 man velanor 2>/dev/null >"$work/page"
check "velanor(1) donne le chemin du fichier de configuration, ses clés et l'aide" \
    sh -c "grep -q /var/lib/velanor/velanor.ini '$work/page' &&
           grep -q /usr/share/velanor/VELANOR.HLP '$work/page' &&
           for key in Port BaudRate CustomBaudRate StopBits DataBits Parity FlowControl; do
               grep -q \"\$key\" '$work/page' || exit 1; done"

check "velanor-cli(1) donne le chemin du fichier de configuration" \
    grep -q /var/lib/velanor/velanor.ini "$work/velanor-cli-page"

echo "== Dossier de la configuration"
check "/var/lib/velanor : root, groupe dialout, droits 2775" \
    sh -c "[ \"\$(stat -c '%U:%G %a' /var/lib/velanor)\" = 'root:dialout 2775' ]"
# An operator in dialout saves as the program does, a new file renamed over the old one, and the
# file stays the group's; an operator outside it cannot.
check "un membre de dialout enregistre dans /var/lib/velanor" \
    setpriv --reuid=nobody --regid=nogroup --groups=dialout sh -c \
    'echo x >/var/lib/velanor/.essai && mv /var/lib/velanor/.essai /var/lib/velanor/essai &&
     [ "$(stat -c %G /var/lib/velanor/essai)" = dialout ]'
check "un compte hors de dialout ne peut pas y enregistrer" \
    setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c \
    '! echo x >/var/lib/velanor/.essai2 2>/dev/null'
rm -f /var/lib/velanor/essai /var/lib/velanor/.essai2

echo "== Programmes installés"
check "velanor-board --help" sh -c "velanor-board --help | grep -q -- '--link='"
check "velanor-cli --help" sh -c "velanor-cli --help | grep -q -- '--intervalle'"
check "velanor --version, sans affichage" \
    sh -c "[ \"\$(env -u DISPLAY QT_QPA_PLATFORM=xcb velanor --version)\" = 'velanor $(dpkg-deb -f "$deb" Version)' ]"
check "la complétion bash de velanor-cli se charge et propose ses commandes" \
    bash -c "source /usr/share/bash-completion/completions/velanor-cli &&
             COMP_WORDS=(velanor-cli pre) COMP_CWORD=1 && _velanor_cli &&
             [ \"\${COMPREPLY[*]}\" = pression ]"
check "velanor-cli sans port joignable : code 3" \
    sh -c "velanor-cli --port /dev/velanor-absent echo 2>/dev/null; [ \$? -eq 3 ]"
check "velanor-board ouvre un pseudo-terminal" \
    sh -c "timeout -s INT 2 velanor-board </dev/null | head -n 1 | grep -q '^/dev/pts/'"
# Still running when timeout stops it (exit 124): it came up and waits in its window.
status=0
QT_QPA_PLATFORM=offscreen timeout -k 2 5 velanor >"$work/velanor.log" 2>&1 || status=$?
if [ "$status" -eq 124 ]; then
    pass "velanor démarre sans écran et tourne encore après 5 s"
else
    fail "velanor démarre sans écran (code $status)" && cat "$work/velanor.log"
fi

echo "== Purge"
# What a member may leave in the folder: folders, a link to a file that must survive, a file
# under a name of its own, and 60 000 leftovers of saves, more than a shell pattern can list.
echo garde >"$work/cible"
setpriv --reuid=nobody --regid=nogroup --groups=dialout sh -c \
    'mkdir -p /var/lib/velanor/velanor.ini/dedans /var/lib/velanor/.velanor.ini.0badf00d &&
     touch /var/lib/velanor/velanor.ini/dedans/f /var/lib/velanor/notes-de-membre &&
     ln -s '"$work/cible"' /var/lib/velanor/.velanor.ini.12345678 &&
     cd /var/lib/velanor && seq 1 60000 | awk "{ printf \".velanor.ini.%08x\n\", \$1 }" | xargs touch'
check "apt-get purge malgré ce qu'un membre de dialout a laissé" \
    env DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -qq velanor velanor-cli
check "la purge ne suit pas les liens" sh -c "[ \"\$(cat '$work/cible')\" = garde ]"
check "la purge enlève /var/lib/velanor et tout ce qu'il contenait" \
    sh -c '[ ! -e /var/lib/velanor ] && [ ! -L /var/lib/velanor ]'
left=""
while IFS= read -r path; do
    [ "$path" = /. ] && continue
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        # A folder may stay only if another package holds it too.
        dpkg-query -S "$path" >/dev/null 2>&1 || left+=" $path"
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=" $path"
    fi
done <"$work/files"
if [ -z "$left" ]; then pass "rien ne reste du paquet"; else fail "restent :$left"; fi
check "plus de règle de droits pour /var/lib/velanor" \
    sh -c '! dpkg-statoverride --list /var/lib/velanor'

echo "== Système sans groupe dialout"
# The package sees a group file without dialout, in a mount namespace of its own.
grep -v '^dialout:' /etc/group >"$work/group"
without_dialout() {
    "${sudo[@]}" unshare -m sh -c 'mount --bind "$1" /etc/group && shift && exec "$@"' \
        - "$work/group" "$@"
}
install_without_dialout() {
    without_dialout env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" \
        >"$work/install" 2>&1 || return 1
    grep -q 'pas de groupe dialout' "$work/install" &&
        [ "$(dpkg-query -W -f='${db:Status-Abbrev}' velanor)" = 'ii ' ]
}
check "le paquet s'installe et le dit" install_without_dialout
check "sans dialout, /var/lib/velanor reste à root seul" \
    sh -c "[ \"\$(stat -c '%U:%G %a' /var/lib/velanor)\" = 'root:root 755' ] &&
           ! dpkg-statoverride --list /var/lib/velanor"
check "puis se purge" \
    without_dialout env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq velanor

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
