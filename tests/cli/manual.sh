#!/usr/bin/env bash
# velanor-cli's manual page as the build writes it: groff reads it without a warning, and each
# option and command that the program's --help lists has its own entry in it (a term after .TP).
# Usage: manual.sh PAGE VELANOR-CLI
set -uo pipefail
page=$1
failed=0
fail() {
    echo "FAIL : $*"
    failed=$((failed + 1))
}

warnings=$(LC_ALL=C.UTF-8 groff -ww -z -man -Kutf8 "$page" 2>&1) || fail "groff : code $?"
[ -z "$warnings" ] || fail "groff : $warnings"

usage=$("$2" --help) || exit 1
options=$(sed -n 's/^  \(--[a-z]*\)[ ].*/\1/p' <<<"$usage")
commands=$(sed -n '/^Commandes :/,/^$/s/^  \([a-z]\+\).*/\1/p' <<<"$usage" | uniq)
[ -n "$options" ] && [ -n "$commands" ] || fail "no option or command in $2 --help"
# The terms, each on the line after a .TP, without their fonts and escapes.
terms=$(awk 'after { print } { after = ($0 == ".TP") }' "$page" |
    sed 's/^\.B[I]* //; s/\\-/-/g; s/"//g; s/\\f[BIR]//g')
for word in $options $commands; do
    if grep -qE "^$word( |$)" <<<"$terms"; then
        echo "ok   : $word"
    else
        fail "$word has no entry in $page"
    fi
done
echo "$failed failed"
[ "$failed" -eq 0 ]
