#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Boots Debian's kernel in qemu with an initramfs holding the guest checks, the uhid bridge, the
# libraries they need, busybox and the kernel's HID modules, and reports the checks' outcome.
#   run-vm.sh GUEST BRIDGE WORKDIR
# Software emulation with one vCPU: KVM is not usable on our machines, and with two vCPUs every
# feature round trip waits for a cross-CPU wake-up. VX_VM_ACCEL=kvm tries KVM where it works.
# Exit 0 only when the guest ran every check and passed; missing tools fail, never skip.
set -eu
guest=$1 bridge=$2 work=$3
timeout_s=${VX_VM_TIMEOUT:-90}
accel=${VX_VM_ACCEL:-tcg}

fail() { echo "vm test: FAIL: $*" >&2; exit 1; }

command -v qemu-system-x86_64 >/dev/null || fail "qemu-system-x86_64 not found: install qemu-system-x86 (scripts/setup does)"
command -v cpio >/dev/null || fail "cpio not found (scripts/setup installs it)"
[ -x /bin/busybox ] || fail "/bin/busybox not found: install busybox-static (scripts/setup does)"
[ -x "$guest" ] || fail "guest program $guest not built"
[ -x "$bridge" ] || fail "bridge $bridge not built"

# The newest installed kernel that has both its image and its modules.
kver=
for d in $(ls /lib/modules 2>/dev/null | sort -V); do
    [ -r "/boot/vmlinuz-$d" ] && [ -d "/lib/modules/$d/kernel/drivers/hid" ] && kver=$d
done
[ -n "$kver" ] || fail "no readable /boot/vmlinuz-* with HID modules: install linux-image-amd64 (scripts/setup does)"

rm -rf "$work"
root=$work/rootfs
mkdir -p "$root/bin" "$root/proc" "$root/sys" "$root/dev" "$root/tmp" "$root/lib/modules"
cp "$(dirname "$0")/init" "$root/init"
chmod 755 "$root/init"
cp /bin/busybox "$root/bin/busybox"
cp "$guest" "$root/bin/vx-vm-guest"
cp "$bridge" "$root/bin/vardo-uhid-instrument"
# Shared libraries under the paths the dynamic loader will look for them (a static busybox has none).
for exe in /bin/busybox "$guest" "$bridge"; do
    ldd "$exe" 2>/dev/null | grep -o '/[^ ]*' || true
done | sort -u | while read -r lib; do
    cp -L --parents "$lib" "$root/"
done
for m in hid hid-generic uhid; do
    f=$(find "/lib/modules/$kver/kernel/drivers/hid" -name "$m.ko*" | head -1)
    [ -n "$f" ] || fail "module $m not found for kernel $kver"
    case $f in
        *.ko.xz) xz -dc "$f" ;;
        *.ko.zst) zstd -dc "$f" ;;
        *) cat "$f" ;;
    esac > "$root/lib/modules/$m.ko"
done
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) > "$work/initramfs.gz"
echo "vm test: kernel $kver, initramfs $(($(wc -c < "$work/initramfs.gz") / 1024)) KiB, accel $accel"

case $accel in
    kvm) acc="-accel kvm -cpu host" ;;
    *) acc="-accel tcg -cpu max" ;;
esac
start=$(date +%s%N)
set +e
# shellcheck disable=SC2086
timeout -k 5 "$timeout_s" qemu-system-x86_64 $acc -m 512M -smp 1 \
    -kernel "/boot/vmlinuz-$kver" -initrd "$work/initramfs.gz" \
    -append "console=ttyS0 quiet loglevel=3 panic=-1" \
    -nographic -no-reboot -nodefaults -serial stdio -monitor none \
    -device isa-debug-exit,iobase=0xf4,iosize=0x04 \
    </dev/null >"$work/guest.log" 2>&1
qrc=$?
set -e
end=$(date +%s%N)
# Terminal control sequences of the firmware make the log unreadable in CTest's output.
sed 's/\x1b\[[0-9;?]*[A-Za-z]//g; s/\x1bc//g' "$work/guest.log"
echo "vm test: qemu exit $qrc, machine wall time $(((end - start) / 1000000)) ms"
case $qrc in
    1) grep -q '^VX-VM PASS' "$work/guest.log" || fail "guest exited 0 without its pass line"
       echo "vm test: PASS"; exit 0 ;;
    124|137) fail "time-out after $timeout_s s" ;;
    *) fail "guest checks failed (guest exit $(((qrc - 1) / 2)))" ;;
esac
