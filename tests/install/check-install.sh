#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks the layout a desktop and a package need: both
# programs, the help pages and their pictures, the udev rule, the menu entry, the AppStream file and the
# icons, the first two validated by the desktop's own tools. Then the installed program runs once from
# the prefix and must keep its data in the user's folder, not in the prefix.
# usage: check-install.sh <build folder> <application id>
set -u
build="$1"
id="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi
# Everything it installed is below the prefix.
grep -v "^-- Up-to-date\|^-- Installing\|^-- Install configuration" "$work/install.log" | grep . && fail "unexpected output of cmake --install"
sed -n 's/^-- \(Installing\|Up-to-date\): //p' "$work/install.log" | grep -v "^$prefix/" && fail "files installed outside the prefix"

for f in bin/VardoVX1 bin/Vardo_Updater; do
    [ -f "$prefix/$f" ] && [ -x "$prefix/$f" ] || fail "$f is not an executable"
done
for f in share/vardo-vx1/help/vardo_vx_1.htm share/vardo-vx1/help/vardo_vx_1_en.htm \
         lib/udev/rules.d/60-vardo-vx1.rules \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg; do
    [ -s "$prefix/$f" ] || fail "$f is missing"
done
for size in 16 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    file -b "$png" 2>/dev/null | grep -q "^PNG image data, $size x $size," || fail "$png is not a ${size}x${size} PNG"
done

# Every picture and page a help page links to is installed with it.
for page in "$prefix"/share/vardo-vx1/help/*.htm; do
    for ref in $(grep -o '\(src\|href\)="[^"#:]*"' "$page" | sed 's/^[a-z]*="\(.*\)"$/\1/'); do
        [ -f "$(dirname "$page")/$ref" ] || fail "$(basename "$page") links to $ref, which is not installed"
    done
done

# The menu entry starts an installed program with an installed icon; the AppStream file launches it.
desktop="$prefix/share/applications/$id.desktop"
exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
[ -x "$prefix/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
[ "$(sed -n 's/^Icon=//p' "$desktop")" = "$id" ] || fail "Icon= is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the AppStream file does not launch $id.desktop"
grep -q "<modalias>usb:v03EBp6301d\*</modalias>" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the AppStream file does not name the instrument's USB id"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

# The installed program, run once by a user whose home is empty: its data goes to the user's folder.
# The prefix is writable here (the test may run as root): the program must not use that.
find "$prefix" | sort >"$work/before"
home="$work/home"
mkdir -p "$home"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
    timeout -k 5 60 "$prefix/bin/VardoVX1" --simulate --quit-when-shown >"$work/run.log" 2>&1
status=$?
[ $status -eq 0 ] || { cat "$work/run.log"; fail "the installed program ended with $status"; }
find "$prefix" | sort >"$work/after"
diff "$work/before" "$work/after" >/dev/null || { diff "$work/before" "$work/after"; fail "the program wrote into the prefix"; }
[ -d "$home/.local/share/Vardo/VardoVX1/files/settings" ] || fail "no settings in the user's data folder"
"$prefix/bin/VardoVX1" --version | grep -q "^VardoVX1 " || fail "VardoVX1 --version"

if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "installed layout, desktop entry, AppStream file and the installed program: passed"
