#!/usr/bin/env bash
# Fails when a folder includes a header of a library that it may not use: each library sees only
# those below it (docs/architecture.md draws them), each folder of tests only the library it
# tests and those below, and the board simulator none of ours.
# Usage: check-layers.sh [SOURCE-TREE]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# Each folder and the folders whose headers it may include, itself first. app/ and modules/ are
# one library, the window.
declare -A allowed=(
    [serial]="serial"
    [settings]="settings serial"
    [exchange]="exchange settings serial"
    [series]="series exchange settings serial"
    [app]="app modules series settings exchange serial"
    [modules]="modules app series settings exchange serial"
    [cli]="cli series settings exchange serial"
    [tools]="tools"
    # Each library's tests see that library, those below it and the test support; the tests of
    # the programs see the simulator too.
    [tests/files]="tests/files"
    [tests/support]="tests/support serial"
    [tests/serial]="tests/serial tests/support serial"
    [tests/settings]="tests/settings tests/support settings serial"
    [tests/settings/fuzz]="tests/settings/fuzz settings serial"
    [tests/exchange]="tests/exchange tests/support exchange settings serial tools"
    [tests/series]="tests/series tests/support series exchange settings serial"
    [tests/cli]="tests/cli tests/support cli series settings exchange serial tools"
    [tests/window/support]="tests/window/support tests/support app modules series settings exchange serial tools"
    [tests/window]="tests/window tests/window/support tests/support app modules series settings exchange serial tools"
    [tests/wine]="tests/wine tests/window tests/window/support tests/support app modules series settings exchange serial tools"
)
# Within the window's library modules/ sits above app/: each panel uses the window, and the
# window reaches the panels only through the table of modules that app/ declares.
allowed[app]=${allowed[app]/ modules/}
# The files and streams are below all of them: every folder but the simulator's may use them.
for folder in "${!allowed[@]}"; do
    [ "$folder" = tools ] || allowed[$folder]+=" files"
done
allowed[files]=files

# Which folder each of our headers is in.
declare -A owner=()
for folder in "${!allowed[@]}"; do
    for header in "$root/$folder"/*.h; do
        [ -e "$header" ] && owner[${header##*/}]=$folder
    done
done

violations=0
# Every include of every file, as "folder/file:line:header", in one pass.
while IFS=: read -r file line header; do
    folder=${file%/*}
    [ -n "${owner[$header]:-}" ] || continue # not one of ours: Qt's, the system's, generated
    [ -e "$root/$folder/$header" ] && continue # its own folder's
    above=${owner[$header]}
    if [[ " ${allowed[$folder]} " != *" $above "* ]]; then
        echo "$file:$line: includes $above/$header, but $folder may use only: ${allowed[$folder]}"
        violations=$((violations + 1))
    fi
done < <(cd "$root" && grep -Hno '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"' \
    -- $(for folder in "${!allowed[@]}"; do ls "$folder"/*.h "$folder"/*.cpp 2>/dev/null; done) |
    sed 's/:[^:"]*"\([^"]*\)"$/:\1/')

# Each class whole in one library: a member is defined where its class is declared. The library
# of a folder, and the folder of each class's declaration (a definition with a body, not a
# forward declaration).
declare -A library=([modules]=app) # a folder not named here is a library of its own
declare -A declared=()
while IFS=: read -r file name; do
    declared[$name]=${file%/*}
done < <(cd "$root" && grep -HE '^(class|struct) [A-Za-z_][A-Za-z0-9_]*([^;]*)$' \
    -- $(for folder in "${!allowed[@]}"; do ls "$folder"/*.h 2>/dev/null; done) |
    sed -E 's/^([^:]*):(class|struct) ([A-Za-z0-9_]*).*/\1:\3/')
misplaced=0
# Every definition of a member outside its class, at the start of a line, as
# "folder/file:line:Class".
while IFS=: read -r file line class; do
    folder=${file%/*}
    home=${declared[$class]:-}
    [ -n "$home" ] || continue # a namespace, or a class of Qt's
    [ "${library[$folder]:-$folder}" = "${library[$home]:-$home}" ] && continue
    echo "$file:$line: defines a member of $class, which $home declares"
    misplaced=$((misplaced + 1))
done < <(cd "$root" && grep -HnoE '^[A-Za-z_][^(;=]*[A-Za-z0-9_]+::~?[A-Za-z_][A-Za-z0-9_]*\(' \
    -- $(for folder in "${!allowed[@]}"; do ls "$folder"/*.cpp 2>/dev/null; done) |
    sed -E 's/([A-Za-z0-9_]+)::~?[A-Za-z_][A-Za-z0-9_]*\($/\1/; s/^([^:]*:[^:]*:).*[^A-Za-z0-9_]([A-Za-z0-9_]+)$/\1\2/')

[ "$violations" -gt 0 ] && echo "$violations include(s) across the layers"
[ "$misplaced" -gt 0 ] && echo "$misplaced member(s) defined outside their class's library"
[ "$violations" -eq 0 ] && [ "$misplaced" -eq 0 ] || exit 1
echo "layers: no folder includes a header above it; every class is whole in its library"
