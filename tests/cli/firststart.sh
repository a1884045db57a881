#!/usr/bin/env bash
# The first start of a new user on a fresh machine: an empty home, not even ~/.local/share. The
# desktop program is started on a virtual X display and must come up with its first window (the
# period selection), its data folder made for the owner alone; orvane2-cli without --base makes
# the same folder.
set -u
cli=$1
gui="$(dirname "$cli")/orvane2"
root=$(mktemp -d)
xpid=""
gpid=""
cleanup() {
    [ -n "$gpid" ] && kill "$gpid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# A build without the desktop program has nothing to start.
[ -x "$gui" ] || { echo "no desktop program beside $cli"; exit 77; }
command -v Xvfb >/dev/null || fail "Xvfb is missing (scripts/setup.sh installs xvfb)"
command -v xwininfo >/dev/null || fail "xwininfo is missing (scripts/setup.sh installs x11-utils)"

mode() { stat -c %a "$1"; }

# orvane2-cli without --base: the user's folder is made, 0700, parents included.
mkdir -m 700 "$root/clihome"
env -u XDG_DATA_HOME HOME="$root/clihome" "$cli" version >"$root/cli.txt" 2>&1 ||
    fail "orvane2-cli version: $(cat "$root/cli.txt")"
[ -d "$root/clihome/.local/share/orvane2" ] || fail "orvane2-cli made no data folder"
[ "$(mode "$root/clihome/.local/share/orvane2")" = 700 ] || fail "cli folder mode"
grep -qF "$root/clihome/.local/share/orvane2" "$root/cli.txt" || fail "version does not name the folder: $(cat "$root/cli.txt")"

# A private X server; it writes the display number it chose.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$root/display" 2>"$root/xvfb.log" &
xpid=$!
for _ in $(seq 100); do
    [ -s "$root/display" ] && break
    sleep 0.1
done
[ -s "$root/display" ] || fail "Xvfb did not start: $(cat "$root/xvfb.log")"
display=":$(tr -d '\n' <"$root/display")"

mkdir -m 700 "$root/home"
env -u XDG_DATA_HOME -u WAYLAND_DISPLAY HOME="$root/home" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    "$gui" >"$root/gui.txt" 2>&1 &
gpid=$!
# The first window a new user meets; an error box ("設定ファイルに書き込み出来ません。") would be
# a window too, so the title is what tells them apart.
found=""
for _ in $(seq 300); do
    kill -0 "$gpid" 2>/dev/null || fail "the program ended: $(cat "$root/gui.txt")"
    names=$(xwininfo -root -tree -display "$display" 2>/dev/null)
    if grep -qF '給与対象月/賞与時期の選択' <<<"$names"; then
        found=1
        break
    fi
    sleep 0.1
done
[ -n "$found" ] || fail "no period selection window; windows: $(grep -o '"[^"]*"' <<<"$names" | sort -u | tr '\n' ' ')"
grep -qF '書き込み出来ません' <<<"$names" && fail "a write error is shown"
data="$root/home/.local/share/orvane2"
[ -d "$data" ] || fail "no data folder"
[ "$(mode "$data")" = 700 ] || fail "data folder mode $(mode "$data")"
[ "$(mode "$root/home/.local")" = 700 ] || fail "parent folder mode $(mode "$root/home/.local")"
kill -0 "$gpid" 2>/dev/null || fail "the program ended"
exit 0
