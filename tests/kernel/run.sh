#!/usr/bin/env bash
# The programs on real serial drivers, as CTest runs them (test `kernel`): the guest's image,
# made once and cached (image.sh), then one boot and every check (checks.py).
# Usage: run.sh VELANOR_CLI VELANOR_BOARD TST_SERIALPORT RUN_FOLDER [CHECK...]
# Exits 77, which CTest counts as skipped, where qemu or busybox is not installed
# (scripts/deps.sh installs both) or Debian's packages cannot be fetched.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export VELANOR_CLI=$1 VELANOR_BOARD=$2 VELANOR_SERIAL_TEST=$3
# No compiled Python left in the sources.
export PYTHONDONTWRITEBYTECODE=1
run=$4
shift 4
if ! qemu-system-x86_64 -version >/dev/null 2>&1 || [ ! -x /bin/busybox ]; then
    echo "kernel : qemu-system-x86_64 ou /bin/busybox manque (scripts/deps.sh les installe)" >&2
    exit 77
fi
cache=${VELANOR_KERNEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velanor/kernel}
image=$(bash "$here/image.sh" "$cache") || exit
rm -rf "$run"
mkdir -p "$run"
exec python3 "$here/checks.py" "$image" "$run" "$@"
