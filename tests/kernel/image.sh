#!/usr/bin/env bash
# The guest's kernel and initramfs, made once per kernel version in a cache folder (first
# argument) and kept there: Debian's kernel package and udev, fetched with apt-get download and
# unpacked there, never installed on this machine. Prints the folder that holds vmlinuz,
# initramfs.cpio and udev/, or exits 77 when Debian's packages cannot be had (no network, no
# package lists), which the harness reports as skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=$1
skip() {
    echo "kernel : $*" >&2
    exit 77
}

# The package that Debian's meta-package points to today: the image changes with it.
kernel=$(apt-cache depends linux-image-amd64 2>/dev/null |
    awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
[ -n "$kernel" ] || skip "aucun paquet linux-image-amd64 dans les listes d'apt"
image="$cache/$kernel"
if [ -f "$image/ready" ]; then
    echo "$image"
    exit 0
fi

work=$(mktemp -d "$cache/.make.XXXXXX" 2>/dev/null) || {
    mkdir -p "$cache"
    work=$(mktemp -d "$cache/.make.XXXXXX")
}
trap 'rm -rf "$work"' EXIT
# apt-get fetches as its own user where it may write.
chmod 755 "$work"
cd "$work"
apt-get download -q "$kernel" udev >&2 || skip "apt-get download $kernel udev a échoué"
dpkg-deb -x "$kernel"_*.deb kernel
dpkg-deb -x udev_*.deb udev
python3 "$here/mkinitramfs.py" kernel "$here/guest-init.sh" initramfs.cpio >&2
cp kernel/boot/vmlinuz-* vmlinuz
# The guest takes udev's files from the cache over the shared root: the 400 MB of modules go.
rm -rf kernel ./*.deb
touch ready
# Another run may have made the same image meanwhile: the first one stays.
mv -T "$work" "$image" 2>/dev/null || true
echo "$image"
