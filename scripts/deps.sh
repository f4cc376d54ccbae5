#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Velanor need, only those
# that are missing. Sourced by the other scripts.
set -euo pipefail

VELANOR_PACKAGES=(
    cmake g++ make ninja-build pkg-config ccache dpkg-dev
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
    # The programs on real serial drivers in a virtual machine (tests/kernel): qemu, and the
    # busybox of its initramfs. Debian's kernel and udev are fetched by tests/kernel/image.sh,
    # unpacked in a cache and never installed.
    qemu-system-x86 busybox-static
)

# Making the Debian package (scripts/package.sh): flags, library dependencies, file types.
VELANOR_PACKAGE_TOOLS=(dpkg-dev file)
# Checking it (scripts/package-check.sh).
VELANOR_PACKAGE_CHECK_TOOLS=(lintian appstream desktop-file-utils man-db)
# The Windows programs and their setup program (scripts/windows.sh), tested under Wine.
VELANOR_WINDOWS_PACKAGES=(
    g++-mingw-w64-x86-64-posix ninja-build dpkg-dev
    wine wine64 nsis python3-fonttools
)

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

# Tests side by side: most of their time is spent waiting on the board's time-outs and
# lockouts, not on a core.
velanor_test_jobs() {
    echo $(($(nproc) * 2))
}

# The build of every folder that ends in a package or tests what goes into one: Release, with
# the compiler and linker flags of Debian's packages (hardening included). Their objects are
# then the same, and the compiler cache compiles each once.
velanor_release_build() {
    local cxxflags ldflags
    cxxflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) $(
        DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
    ldflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)
    velanor_compiler_cache
    VELANOR_CMAKE_RELEASE=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=$cxxflags"
        "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "${VELANOR_CMAKE_CACHE[@]}")
}

# ccache for every build of the project: a path under the project's folder is hashed as
# relative to it, and the build folder is left out, so two build folders share their objects.
# With Qt's headers precompiled, ccache hashes the precompiled header itself, which it must be
# told it may (it then also takes a copy of it from the cache).
velanor_compiler_cache() {
    # Ninja keeps both cores busy across the targets, where make waits on each target's steps.
    # A build folder made before keeps the generator it was made with.
    export CMAKE_GENERATOR=Ninja
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    VELANOR_CMAKE_CACHE=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
}
