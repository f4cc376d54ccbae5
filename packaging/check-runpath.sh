#!/usr/bin/env bash
# Fails when a binary's library search path (RUNPATH or RPATH) has an entry that a user's folder
# could take over: an empty entry or a relative one, both read from the folder the program is
# started in. Only absolute and $ORIGIN entries pass; with --none, any search path fails (the
# installed binaries need none, Qt being in the system's folders).
# Usage: check-runpath.sh [--none] FILE|FOLDER...   (folders: every executable file inside)
set -euo pipefail

none=false
if [ "${1:-}" = --none ]; then
    none=true
    shift
fi

# Prints the offending entries of one colon-separated search path, one line each.
bad_entries() {
    local rest="$1:" entry
    while [ -n "$rest" ]; do
        entry=${rest%%:*}
        rest=${rest#*:}
        case $entry in
        /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
        *) echo "\"$entry\"" ;;
        esac
    done
}

failed=0
checked=0
check() {
    local file="$1" paths
    head -c 4 "$file" | grep -q 'ELF' || return 0
    checked=$((checked + 1))
    paths=$(readelf -d "$file" | grep -E '\((RUNPATH|RPATH)\)' || true)
    [ -n "$paths" ] || return 0
    paths=$(sed 's/.*\[\(.*\)\]$/\1/' <<<"$paths")
    if $none; then
        echo "$file : chemin de recherche inattendu [$paths]" >&2
        failed=1
        return 0
    fi
    while IFS= read -r path; do
        local bad
        bad=$(bad_entries "$path" | paste -sd ' ')
        if [ -n "$bad" ]; then
            echo "$file : entrées vides ou relatives dans [$path] : $bad" >&2
            failed=1
        fi
    done <<<"$paths"
}

for target in "$@"; do
    if [ -d "$target" ]; then
        while IFS= read -r -d '' file; do check "$file"; done \
            < <(find "$target" -type f -perm -u+x -print0)
    else
        check "$target"
    fi
done
[ "$checked" -gt 0 ] || { echo "aucun binaire trouvé dans : $*" >&2; exit 1; }
[ "$failed" -eq 0 ] && echo "$checked binaires vérifiés : chemins de recherche sûrs"
exit "$failed"
