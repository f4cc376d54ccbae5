#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Velanor need, only those
# that are missing. Sourced by the other scripts.
set -euo pipefail

VELANOR_PACKAGES=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-serialport-dev libgl1-mesa-dev
    fonts-liberation2
    xvfb
    # The comparison of the settings file with Windows' profile functions, and the Windows
    # build: the cross-compiler, and Wine to run what it makes.
    g++-mingw-w64-x86-64-posix wine wine64
    # velanor-cli's series as their users read them: Python's csv and pandas, LibreOffice Calc
    # in the French locale, and its chart rendered by rsvg-convert and read by xmllint.
    python3 python3-pandas python3-pil libreoffice-calc-nogui librsvg2-bin libxml2-utils locales
    # The system's error messages in French, which the programs quote.
    libc-l10n
)

# Making the Debian package (scripts/package.sh): flags, library dependencies, file types.
VELANOR_PACKAGE_TOOLS=(dpkg-dev file)
# Checking it (scripts/package-check.sh).
VELANOR_PACKAGE_CHECK_TOOLS=(lintian appstream desktop-file-utils man-db)

velanor_install_missing() {
    local missing=()
    for package in "${VELANOR_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installation des paquets manquants : ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# The French locale that the series' spreadsheet test opens LibreOffice in.
velanor_french_locale() {
    locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$' && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" sed -i 's/^# *\(fr_FR\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^fr_FR\.UTF-8 UTF-8' /etc/locale.gen ||
        echo 'fr_FR.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo[@]}" locale-gen >/dev/null
}
