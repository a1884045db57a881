#!/usr/bin/env bash
# The .deb: built from the build folder with cpack (into the build folder), its contents listed
# and unpacked into a scratch root (never installed here): the program folder under
# /usr/lib/orvane2 with the tables and the manual, links in /usr/bin, a valid desktop entry and
# its icon; the unpacked program starts from its links and finds its tables.
set -u
cli=$1
build=$(cd "$(dirname "$cli")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v cpack >/dev/null && command -v dpkg-deb >/dev/null || exit 77
[ -x "$build/bin/orvane2" ] || exit 77 # a build without the desktop program makes no package

(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$build"/orvane2_*.deb 2>/dev/null | head -1)
[ -f "$deb" ] || fail "no orvane2_*.deb in $build"
dpkg-deb -c "$deb" >"$work/list.txt" || fail "dpkg-deb -c"
for f in ./usr/lib/orvane2/orvane2 ./usr/lib/orvane2/orvane2-cli ./usr/bin/orvane2 \
    ./usr/bin/orvane2-cli ./usr/share/applications/orvane2.desktop \
    ./usr/share/icons/hicolor/scalable/apps/orvane2.svg ./usr/lib/orvane2/help/index.html \
    ./usr/lib/orvane2/help/map.txt "./usr/lib/orvane2/tables/2027/税額表(給与).dat" \
    "./usr/lib/orvane2/税額表(給与).dat" ./usr/lib/orvane2/Orvane2.txt ./usr/lib/orvane2/orvane2.installed \
    ./usr/lib/orvane2/tables/銀行支店.csv ./usr/lib/orvane2/tables/銀行支店-LICENSE.txt; do
    grep -qF " $f" "$work/list.txt" || fail "$f not in the package"
done
# Nothing in the program folder is writable but by root.
awk '$6 ~ /^\.\/usr\/lib\/orvane2/ && $2 != "root/root" {print}' "$work/list.txt" | grep . &&
    fail "files not owned by root"
awk '$6 ~ /^\.\/usr\/lib\/orvane2/ && substr($1, 6, 1) == "w" || $6 ~ /^\.\/usr\/lib\/orvane2/ && substr($1, 9, 1) == "w" {print}' \
    "$work/list.txt" | grep . && fail "group- or world-writable files"
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "no Qt dependency: $(dpkg-deb -f "$deb" Depends)"

dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$work/root/usr/share/applications/orvane2.desktop" || fail "desktop entry"
fi
[ "$(readlink "$work/root/usr/bin/orvane2")" = ../lib/orvane2/orvane2 ] || fail "orvane2 link"
# The unpacked command finds its tables beside the file it really is.
"$work/root/usr/bin/orvane2-cli" --base "$work/base" tables --year 2026 >"$work/tables.txt" ||
    fail "tables from the package: $(cat "$work/tables.txt")"
grep -q "tables/2026 (shipped)" "$work/tables.txt" || fail "tables: $(cat "$work/tables.txt")"
# Without --base the package's program folder is never the data folder, whoever runs it (root too).
XDG_DATA_HOME="$work/xdg" "$work/root/usr/bin/orvane2-cli" version | grep -q "Settings folder: $work/xdg/orvane2/" ||
    fail "package data folder: $(XDG_DATA_HOME="$work/xdg" "$work/root/usr/bin/orvane2-cli" version)"
if command -v lintian >/dev/null; then
    # Reported, not fatal: a local build is not a Debian upload (no changelog, copyright file).
    lintian --no-tag-display-limit "$deb" >"$work/lintian.txt" 2>&1
    grep '^E:' "$work/lintian.txt" | grep -v -e no-copyright-file -e changelog -e debian-changelog \
        -e unstripped -e maintainer -e 'binary-without-manpage' -e 'no-phrase' -e extended-description \
        -e 'dir-or-file-in-opt' -e 'embedded-library' -e 'wrong-file-owner' -e 'file-in-usr-lib' >&2
fi
echo ok
