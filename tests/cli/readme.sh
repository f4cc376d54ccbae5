#!/usr/bin/env bash
# The README's blocks that velanor-cli writes from its own table (the commands, the exit
# statuses, the CSV's columns, the limits): each stands in the README between the comments that
# the program prints around it, as the program writes it. With --write, puts them there.
# Usage: readme.sh README VELANOR-CLI [--write]
set -euo pipefail
readme=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$2" --aide-readme >"$work/blocks"
# The README with each block replaced by the program's; a block that one has and the other
# has not fails.
awk -v start='^<!-- velanor-cli --aide-readme : ' -v end='^<!-- fin : ' '
    function name(line) {
        sub(start, "", line)
        sub(end, "", line)
        sub(/ -->$/, "", line)
        return line
    }
    FNR == NR {
        if ($0 ~ start)
            current = name($0)
        if (current != "")
            block[current] = block[current] $0 "\n"
        if ($0 ~ end)
            current = ""
        next
    }
    $0 ~ start {
        current = name($0)
        if (!(current in block)) {
            print "FAIL : the README has a block « " current " » that the program does not write" > "/dev/stderr"
            failed = 1
        }
        printf "%s", block[current]
        seen[current] = 1
        skipping = 1
        next
    }
    skipping {
        if ($0 ~ end)
            skipping = 0
        next
    }
    { print }
    END {
        for (current in block)
            if (!(current in seen)) {
                print "FAIL : the README lacks the block « " current " »" > "/dev/stderr"
                failed = 1
            }
        exit failed
    }
' "$work/blocks" "$readme" >"$work/README.md"
if [ "${3-}" = --write ]; then
    cp "$work/README.md" "$readme"
elif ! diff -u "$readme" "$work/README.md"; then
    echo "FAIL : $readme differs from what $2 writes; tests/cli/readme.sh $readme $2 --write puts it there"
    exit 1
fi
echo "ok   : $readme"
