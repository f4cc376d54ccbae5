#!/bin/busybox sh
# The guest's first stage, the initramfs' /init run by busybox: loads the modules, mounts the
# host's root (9p, read-only) under an overlay in RAM, so that the guest may write without
# touching the host, and hands over to the second stage inside it, which the kernel's command
# line names (velanor.stage2=PATH).
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
exec </dev/console >/dev/console 2>&1
while read -r module; do
    insmod "/lib/modules/$module.ko" || echo "velanor: insmod $module failed"
done </modules.order
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=262144 hostroot /mnt/host ||
    { echo "velanor: the host's root cannot be mounted"; poweroff -f; }
mount -t tmpfs -o mode=755 rw /mnt/rw
mkdir -p /mnt/rw/upper /mnt/rw/work
mount -t overlay -o lowerdir=/mnt/host,upperdir=/mnt/rw/upper,workdir=/mnt/rw/work overlay \
    /newroot || { echo "velanor: no overlay"; poweroff -f; }
for folder in proc sys dev; do mount --move /$folder /newroot/$folder; done
stage2=
for argument in $(cat /newroot/proc/cmdline); do
    case $argument in velanor.stage2=*) stage2=${argument#velanor.stage2=} ;; esac
done
exec chroot /newroot /bin/sh "$stage2"
