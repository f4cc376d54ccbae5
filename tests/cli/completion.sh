#!/usr/bin/env bash
# velanor-cli's bash completion, run by bash itself: each case sets the words as bash splits the
# command line (with "=" among the word breaks, "--port=x" is "--port" "=" "x"), calls the
# function and compares COMPREPLY, element by element. The options and commands it must know
# are those that the program's --help lists.
# Usage: completion.sh COMPLETION-FILE VELANOR-CLI
set -uo pipefail
source "$1"
usage=$("$2" --help) || exit 1
# "  --csv FICHIER   ..." and "  --tableur   ...": the option, and whether a value follows.
valued=$(sed -n 's/^  \(--[a-z]*\) [A-Z][^ ]* .*/\1/p' <<<"$usage")
switches=$(sed -n 's/^  \(--[a-z]*\)  .*/\1/p' <<<"$usage")
commands=$(sed -n '/^Commandes :/,/^$/s/^  \([a-z]\+\).*/\1/p' <<<"$usage" | uniq)
[ -n "$valued" ] && [ -n "$switches" ] && [ -n "$commands" ] || {
    echo "FAIL : no option or command in $2 --help"
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && touch "mesure du jour.csv" "mesure.csv" "autre.txt"

# The port list, as `velanor-cli ports` prints it on a machine with an adapter.
velanor-cli() {
    [ "$1" = ports ] && printf 'ttyS0\nttyUSB0\t/dev/serial/by-id/usb-FTDI_FT232R-if00-port0\n'
}

failed=0
# expect 'WORDS' 'REPLIES': WORDS as bash words, the last one being completed; REPLIES joined
# by "|".
expect() {
    eval "COMP_WORDS=($1)"
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _velanor_cli
    # In any order: readline sorts them.
    local got want
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort | paste -sd'|')
    want=$(tr '|' '\n' <<<"$2" | sed '/^$/d' | LC_ALL=C sort | paste -sd'|')
    if [ "$got" = "$want" ]; then
        echo "ok   : $1 -> $2"
    else
        echo "FAIL : $1 -> « $got », expected « $2 »"
        failed=$((failed + 1))
    fi
}

# Commands, and none after the command.
expect "velanor-cli pre" "pression"
expect "velanor-cli p" "pression|ports"
expect "velanor-cli pression ''" ""
expect "velanor-cli lire 300 ''" ""
expect "velanor-cli turbine ''" "on|off"
expect "velanor-cli turbine on ''" ""
expect "velanor-cli --port /dev/ttyUSB0 pre" "pression"
expect "velanor-cli --port=/dev/ttyUSB0 pre" "pression"
expect "velanor-cli --port = /dev/ttyUSB0 pre" "pression"
expect "velanor-cli --vitesse 9600 --port = ttyUSB0 turbine ''" "on|off"
# Options, before and after the command.
expect "velanor-cli --ver" "--version"
expect "velanor-cli pression --du" "--duree"
expect "velanor-cli --c" "--config|--csv|--controle"
# Files: a name with blanks is one reply.
expect "velanor-cli --csv mes" "mesure du jour.csv|mesure.csv"
expect "velanor-cli --csv = mes" "mesure du jour.csv|mesure.csv"
expect "velanor-cli --config=mesure\ d" "--config=mesure du jour.csv"
# Ports: the system's list with the stable names.
expect "velanor-cli --port ''" "ttyS0|ttyUSB0|/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"
expect "velanor-cli --port /dev/serial/" "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"
expect "velanor-cli --port = ''" "ttyS0|ttyUSB0|/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"
expect "velanor-cli --port = tty" "ttyS0|ttyUSB0"
expect "velanor-cli --port=/dev/s" "--port=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"
# The line's settings.
expect "velanor-cli --parite ''" "aucune|impaire|paire|marque|espace"
expect "velanor-cli --arret = 1" "1|1,5"
expect "velanor-cli --controle=m" "--controle=materiel"
expect "velanor-cli --bits 7 --bits ''" "5|6|7|8"
# Values that are numbers get nothing.
expect "velanor-cli --repeter ''" ""

# The chart: its option takes a file, its command two.
expect "velanor-cli --graphique mes" "mesure du jour.csv|mesure.csv"
expect "velanor-cli graphique mes" "mesure du jour.csv|mesure.csv"
expect "velanor-cli graphique mesure.csv au" "autre.txt"
# After a command, the options that go with it.
expect "velanor-cli --ec" "--ecriture"
expect "velanor-cli conformite --ec" "--ecriture"
expect "velanor-cli pression --ec" ""
expect "velanor-cli pression --gr" "--graphique"
expect "velanor-cli graphique --" "--help|--version"

# Every option and command that --help lists completes, and after each option that takes a
# value the next word is a command again.
all_commands=$(paste -sd'|' <<<"$commands")
for option in $valued $switches; do
    expect "velanor-cli $option" "$option"
done
for option in $valued; do
    expect "velanor-cli $option x ''" "$all_commands"
    expect "velanor-cli $option=x ''" "$all_commands"
done
for command in $commands; do
    expect "velanor-cli $command" "$command"
done

echo "$failed failed"
[ "$failed" -eq 0 ]
