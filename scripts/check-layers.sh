#!/usr/bin/env bash
# Fails when a folder includes a header of a library that it may not use: each library sees only
# those below it (docs/architecture.md draws them), and the board simulator none of ours.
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
    [app]="app modules settings exchange serial"
    [modules]="modules app settings exchange serial"
    [cli]="cli series settings exchange serial"
    [tools]="tools"
)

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
if [ "$violations" -gt 0 ]; then
    echo "$violations include(s) across the layers"
    exit 1
fi
echo "layers: no folder includes a header above it"
