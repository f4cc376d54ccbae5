#!/bin/sh
# The guest's second stage, run by the host's own /bin/sh on the overlay of the host's root:
# fresh /run and /dev/pts, the host's folder for results on /run/velanor, udev (from the image's cache, velanor.udev=FOLDER on the kernel's
# command line) for /dev/serial/by-id, a member of dialout, then a shell that reads commands
# from the console (ttyS0), which the host's harness writes and reads (Guest, guest.py).
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
mount -t tmpfs -o mode=755 tmpfs /run
mkdir -p /dev/pts /run/lock
mount -t devpts devpts /dev/pts
ln -sf /proc/self/fd /dev/fd
mount -t tmpfs -o mode=1777 tmpfs /tmp
mkdir -p /run/velanor
mount -t 9p -o trans=virtio,version=9p2000.L shared /run/velanor
chmod 1777 /run/velanor
hostname guest
udev=$(sed -n 's/.*velanor\.udev=\([^ ]*\).*/\1/p' /proc/cmdline)
# udev's files without its hardware database's sources (unused without systemd-hwdb); /bin and
# /lib are links into /usr on Debian 12 and must stay links.
tar -C "$udev" --exclude=./lib/udev/hwdb.d -cf - . | tar -C / --keep-directory-symlink -xf -
/lib/systemd/systemd-udevd --daemon
# Only the terminals: their rules read their USB parents' attributes themselves.
udevadm trigger --type=devices --action=add --subsystem-match=tty
udevadm settle --timeout=30
# Two accounts without privileges, such as a teacher's: one a member of the serial ports' group,
# the other not.
echo 'velanor-user:x:4242:4242::/tmp:/bin/sh' >>/etc/passwd
echo 'velanor-other:x:4243:4243::/tmp:/bin/sh' >>/etc/passwd
echo 'velanor-user:x:4242:' >>/etc/group
echo 'velanor-other:x:4243:' >>/etc/group
sed -i 's/^\(dialout:x:[0-9]*:\)$/\1velanor-user/; t; s/^\(dialout:x:[0-9]*:.\+\)$/\1,velanor-user/' \
    /etc/group
stty -F /dev/ttyS0 115200 raw -echo
echo "VELANOR-GUEST-READY $(cut -d' ' -f1 /proc/uptime)"
PS1='' PS2='' exec sh </dev/ttyS0 >/dev/ttyS0 2>&1
