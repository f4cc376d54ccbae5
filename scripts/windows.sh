#!/usr/bin/env bash
# Builds Velanor for Windows from this tree: a static Qt for Windows, built once from Debian's own
# qt6-base source into a cache outside the tree; then velanor.exe and velanor-cli.exe (each one
# statically linked program) and their setup program velanor-1.0-setup.exe, in build-win/.
#   scripts/windows.sh          everything
#   scripts/windows.sh qt       only the static Qt (into the cache)
# The cache is $VELANOR_QT_WIN_CACHE, or ~/.cache/velanor/qt-win; one folder per set of inputs
# (the source's version, the options, the toolchain file, the compiler), reused while they hold.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"

velanor_install_missing "${VELANOR_WINDOWS_PACKAGES[@]}"

toolchain="$root/cmake/velanor-win64-toolchain.cmake"
build="${VELANOR_WIN_BUILD:-$root/build-win}"

# What Velanor uses of Qt, and nothing more: Core, Gui, Widgets, Test and the Windows platform.
# Debian's source has no tablet library; without OpenGL there is no dynamic GL either. Text goes
# through GDI: Qt builds its DirectWrite sources only with Direct2D, yet would still call them.
qt_options=(
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_tabletevent=OFF -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_openssl=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
    -DFEATURE_direct2d=OFF -DFEATURE_directwrite=OFF -DFEATURE_directwrite3=OFF
)

# Same Qt version as the host's tools (moc, rcc, uic run from /usr).
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)

qt_key() {
    {
        echo "$qt_version"
        printf '%s\n' "${qt_options[@]}"
        cat "$toolchain"
        x86_64-w64-mingw32-g++-posix --version | head -1
    } | sha256sum | cut -c1-16
}
cache_root="${VELANOR_QT_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velanor/qt-win}"
qt_prefix="$cache_root/$(qt_key)"

# Debian's qt6-base source, of the host's version, through a private sources list: the
# system's own lists stay as they are.
fetch_qt_source() {
    local work=$1 apt_dir="$1/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts"
    local list
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        list="$apt_dir/velanor-src.sources"
        sed -n 's/^Types: deb$/Types: deb-src/;/^Types:\|^URIs:\|^Suites:\|^Components:\|^Signed-By:\|^$/p' \
            /etc/apt/sources.list.d/debian.sources >"$list"
    else
        list="$apt_dir/velanor-src.list"
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$list"
    fi
    local apt_options=(-o "Dir::Etc::sourcelist=$list"
        -o "Dir::Etc::sourceparts=$apt_dir/parts" -o "Dir::State::Lists=$apt_dir/lists"
        -o APT::Sandbox::User=root)
    apt-get "${apt_options[@]}" update -qq
    (cd "$work" && apt-get "${apt_options[@]}" source -qq --only-source "qt6-base=$qt_version")
}

# The same Qt, prebuilt under the same key, in the shared folder beside the clone
# (../shared/qt-win/KEY.tar.xz, with SHA256SUMS): unpacked into the default cache, the only
# folder it can live in, since some of Qt's files name it. Nothing when the key has changed.
unpack_prebuilt_qt() {
    local shared="$root/../shared/qt-win" key
    key=$(qt_key)
    [ -f "$shared/$key.tar.xz" ] && [ -f "$shared/SHA256SUMS" ] || return 0
    [ "$cache_root" = "$HOME/.cache/velanor/qt-win" ] || return 0
    local expected actual
    expected=$(awk -v name="$key.tar.xz" '$2 ~ ("/" name "$") || $2 == name {print $1}' \
        "$shared/SHA256SUMS")
    actual=$(sha256sum "$shared/$key.tar.xz" | cut -d' ' -f1)
    if [ -z "$expected" ] || [ "$expected" != "$actual" ]; then
        echo "Qt pour Windows préconstruit ignoré : somme de contrôle différente" >&2
        return 0
    fi
    mkdir -p "$cache_root"
    local unpack="$cache_root/unpack-$key"
    rm -rf "$unpack" && mkdir -p "$unpack"
    tar -xJf "$shared/$key.tar.xz" -C "$unpack"
    [ -f "$unpack/$key/bin/qt-cmake" ] && mv "$unpack/$key" "$qt_prefix"
    rm -rf "$unpack"
    [ -f "$qt_prefix/bin/qt-cmake" ] && echo "Qt pour Windows préconstruit : $qt_prefix"
    return 0
}

build_qt() {
    [ -f "$qt_prefix/bin/qt-cmake" ] && return 0
    local work="$cache_root/work-$(qt_key)"
    mkdir -p "$cache_root"
    # One build of a given Qt at a time; a build that was stopped goes on where it stood.
    exec {lock}>"$cache_root/lock-$(qt_key)"
    flock "$lock"
    [ -f "$qt_prefix/bin/qt-cmake" ] && return 0
    unpack_prebuilt_qt
    [ -f "$qt_prefix/bin/qt-cmake" ] && return 0
    local started=$SECONDS
    if [ ! -f "$work/build/build.ninja" ]; then
        rm -rf "$work" && mkdir -p "$work"
        fetch_qt_source "$work"
        local source
        source=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)
        cmake -S "$source" -B "$work/build" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
            -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
            "${qt_options[@]}"
    fi
    cmake --build "$work/build" -j"$(nproc)"
    cmake --install "$work/build"
    rm -rf "$work"
    echo "Qt pour Windows construit en $((SECONDS - started)) s : $qt_prefix"
}

build_qt
[ "${1:-}" = qt ] && exit 0

# The programs, configured with the wrapper that this Qt installs (it finds Qt inside the cache
# and chains to our toolchain file); the Wine tests' programs with them.
started=$SECONDS
velanor_compiler_cache
"$qt_prefix/bin/qt-cmake" -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" "${VELANOR_CMAKE_CACHE[@]}"
cmake --build "$build" -j"$(nproc)"
programs=(velanor.exe velanor-cli.exe)
for program in "${programs[@]}"; do
    x86_64-w64-mingw32-strip "$build/$program"
done
echo "${programs[*]} construits en $((SECONDS - started)) s"

# Only Windows' own DLLs: nothing from mingw's runtime, nothing from Qt.
for program in "${programs[@]}"; do
    imports=$(x86_64-w64-mingw32-objdump -p "$build/$program" | sed -n 's/^\tDLL Name: //p')
    for dll in $imports; do
        case "${dll,,}" in
        libgcc* | libstdc* | libwinpthread* | qt6* | lib*)
            echo "$program a besoin de $dll" >&2
            exit 1
            ;;
        esac
    done
done

# The setup program, beside the programs.
version=$(sed -n 's/^project(velanor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
makensis -V2 -DVERSION="$version" -DBUILD="$build" -DROOT="$root" \
    -DOUTFILE="$build/velanor-$version-setup.exe" "$root/packaging/windows/velanor.nsi"
echo "Programme d'installation : $build/velanor-$version-setup.exe"
