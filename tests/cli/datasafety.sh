#!/usr/bin/env bash
# What the program reads and writes when another local user or bad luck is about: planted links
# at output names, file modes under any umask, pipes and oversized files as inputs, readers after
# a killed restore, and where the data lives without --base.
set -u
cli=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
base="$root/base"
run() { "$cli" --base "$base" "$@"; }
umask 022

printf '%s' '{"Kihon":{"Syamei":"株式会社テスト","Nissu":21,"Jikan":168},
 "Syain":[{"slot":1,"Simei":"山田　太郎","UniqueKey":"k1","Keitai":1,"Chingin1":250000,"SeqNo":1,"MailAdrs":"yamada@example.org"}]}' |
    run period import --year 2026 --period 4 >/dev/null || fail "period import"

# The default set renamed while [CorpData] holds no entry.
run company rename - 本社 >/dev/null || fail "rename of the default set"
run company list | tr -d ' \n' | grep -q '"suffix":"","name":"本社"' || fail "default set not renamed: $(run company list)"

# Outputs never write through a link planted at their name; the link's target stays.
victim="$root/victim.txt"; echo precious >"$victim"
shared="$root/shared"; mkdir -p "$shared"
check_link() { # what, output path, command...
    local what=$1 out=$2; shift 2
    ln -sf "$victim" "$out"
    "$@" >/dev/null 2>"$root/err.txt" && fail "$what wrote through a link"
    [ "$(cat "$victim")" = precious ] || fail "$what changed the link's target"
    [ -L "$out" ] || fail "$what replaced the link"
    grep -q 'シンボリックリンク' "$root/err.txt" || fail "$what: $(cat "$root/err.txt")"
    rm -f "$out"
}
check_link "employees export" "$shared/emp.csv" run employees export --year 2026 --period 4 --out "$shared/emp.csv"
check_link "log csv" "$shared/log.csv" run log csv "$shared/log.csv"
check_link "report --csv" "$shared/m.csv" run report monthly --year 2026 --period 4 --csv "$shared/m.csv"
check_link "report --xlsx" "$shared/m.xlsx" run report monthly --year 2026 --period 4 --xlsx "$shared/m.xlsx"
check_link "report --pdf" "$shared/s.pdf" run report slips --year 2026 --period 4 --all --pdf "$shared/s.pdf"
mkdir -p "$shared/eml"
ln -sf "$victim" "$shared/eml/給与08-04[山田　太郎].eml"
run mail slips --year 2026 --period 4 --all --eml "$shared/eml" --date "Tue, 28 Apr 2026 12:00:00 +0900" >/dev/null 2>&1
[ "$(cat "$victim")" = precious ] || fail "mail slips wrote through a link: $(ls "$shared/eml")"

# Every file kind the program writes is the owner's alone, whatever the umask.
for mask in 022 077; do
    umask $mask
    out="$root/out$mask"; mkdir -p "$out/ledger"
    b2="$root/base$mask"
    printf '%s' '{"Kihon":{"Syamei":"株式会社テスト"},"Syain":[{"slot":1,"Simei":"山田　太郎","UniqueKey":"k1","Keitai":1,"Chingin1":250000,"MailAdrs":"yamada@example.org"}]}' |
        "$cli" --base "$b2" period import --year 2026 --period 4 >/dev/null || fail "import $mask"
    "$cli" --base "$b2" company add --name 支店 >/dev/null || fail "company add $mask"
    "$cli" --base "$b2" company rename - 本社 >/dev/null || fail "rename $mask"
    r2() { "$cli" --base "$b2" "$@" >/dev/null || fail "$* ($mask)"; }
    r2 employees export --year 2026 --period 4 --out "$out/emp.csv"
    r2 employees import --year 2026 --period 4 "$out/emp.csv" --save
    r2 log csv "$out/log.csv"
    r2 report monthly --year 2026 --period 4 --csv "$out/m.csv"
    r2 report monthly --year 2026 --period 4 --xlsx "$out/m.xlsx"
    r2 report ledger --year 2026 --all --csv "$out/ledger/台帳.csv"
    r2 report slips --year 2026 --period 4 --all --pdf "$out/s.pdf"
    r2 report slips --year 2026 --period 4 --all --png "$out/png"
    r2 report slips --year 2026 --period 4 --all --jpeg "$out/jpeg"
    r2 report slips --year 2026 --period 4 --all --ops "$out/s.ops"
    r2 mail slips --year 2026 --period 4 --all --eml "$out/eml" --date "Tue, 28 Apr 2026 12:00:00 +0900"
    r2 backup "$out/backup"
    r2 restore "$out/backup" --yes
    for f in "$b2/Orvane.ini" "$b2/Data2/令和08年給与･賞与.dat" "$b2/Data2/システムログ.dat" \
        "$out/emp.csv" "$out/log.csv" "$out/m.csv" "$out/m.xlsx" "$out/s.pdf" "$out/s.ops" \
        "$out/backup/Orvane2-backup.txt" "$out/backup/Orvane.ini" "$out/backup/令和08年給与･賞与.dat" \
        "$out"/ledger/*.csv "$out"/png/*.png "$out"/jpeg/*.jpg "$out"/eml/*.eml \
        "$b2"/復元前のデータ_*/Orvane.ini "$b2"/復元前のデータ_*/Orvane2-backup.txt; do
        [ -f "$f" ] || fail "not written: $f"
        m=$(stat -c %a "$f"); [ "$m" = 600 ] || fail "$f is $m under umask $mask"
        echo "umask $mask $m ${f#$root/}"
    done
    for d in "$b2" "$b2/Data2" "$b2/Data2_a" "$out/png" "$out/jpeg" "$out/eml" "$out/backup" "$b2"/復元前のデータ_*; do
        [ -d "$d" ] || continue
        m=$(stat -c %a "$d"); [ "$m" = 700 ] || fail "$d is $m under umask $mask"
        echo "umask $mask $m ${d#$root/}/"
    done
done
umask 022

# Inputs: a pipe is refused at once, before the lock; a file over the limit is refused, naming it.
mkfifo "$root/[山田太郎].knm"
timeout 20 "$cli" --base "$base" kinmu import --year 2026 --period 4 "$root/[山田太郎].knm" >/dev/null 2>"$root/err.txt"; rc=$?
[ $rc -eq 2 ] && grep -q '通常のファイルではない' "$root/err.txt" || fail "a pipe as a work report: exit $rc $(cat "$root/err.txt")"
other="$root/other"; mkdir -p "$other/Data2"; mkfifo "$other/Orvane.ini"
timeout 20 "$cli" --base "$base" company add --from "$other/Data2" >/dev/null 2>"$root/err.txt"; rc=$?
[ $rc -eq 2 ] || fail "a pipe as the settings file to add: exit $rc $(cat "$root/err.txt")"
ls -d "$base"/Data2_*.adding 2>/dev/null && fail "company add left a staging folder"
run employees export --year 2026 --period 4 --out "$root/emp.csv" || fail "export"
{ cat "$root/emp.csv"; head -c $((16 * 1024 * 1024)) /dev/zero | tr '\0' '\n'; } >"$root/big.csv"
run employees import --year 2026 --period 4 "$root/big.csv" >/dev/null 2>"$root/err.txt"; rc=$?
[ $rc -eq 2 ] && grep -q '16777216' "$root/err.txt" && grep -q 'big.csv' "$root/err.txt" || fail "a CSV over 16 MiB: exit $rc $(cat "$root/err.txt")"
line() { printf '%-12s  %6s\r\n' "$(printf '%s' "$1" | iconv -f UTF-8 -t CP932)" "$2"; }
mkdir -p "$root/big"
{ line 出勤日数 18; head -c $((1024 * 1024)) /dev/zero | tr '\0' ' '; } >"$root/big/[山田太郎].knm"
out=$(run kinmu import --year 2026 --period 4 "$root/big/[山田太郎].knm" 2>&1); rc=$?
[ $rc -eq 2 ] && echo "$out" | grep -q '1048576' || fail "a work report over 1 MiB: exit $rc $out"

# A restore killed after it moved the data aside: every reader rolls it back first.
run period export --year 2026 --period 4 >"$root/before.json" || fail "export"
run company list >"$root/list-before.json"
work="$base/Restore.work"; mkdir -p "$work/new/Data2" "$work/before"
printf 'Data2\t1\t1\nOrvane.ini\t1\t1\n' >"$work/journal"
mv "$base/Data2" "$work/before/Data2"
cp "$work/before/Data2/令和08年給与･賞与.dat" "$work/new/Data2/"
mv "$work/new/Data2" "$base/Data2"   # the backup's folder is in, the old one aside
truncate -s 0 "$base/Data2/令和08年給与･賞与.dat"
run company list >"$root/list-after.json" || fail "company list after a killed restore"
cmp -s "$root/list-before.json" "$root/list-after.json" || fail "company list read half a restore"
[ -e "$work" ] && fail "the interrupted restore was not rolled back"
run period export --year 2026 --period 4 >"$root/after.json" || fail "period export after a killed restore"
cmp -s "$root/before.json" "$root/after.json" || fail "period export read half a restore"

# Without --base: the user's data folder, as the desktop program uses it; the program folder
# only when it says "portable" or already holds data, never an installed package's.
prog="$root/prog"; mkdir -p "$prog"; cp "$cli" "$prog/orvane2-cli"
xdg="$root/xdg"
XDG_DATA_HOME="$xdg" "$prog/orvane2-cli" version | grep -q "Settings folder: $xdg/orvane2/" ||
    fail "default folder: $(XDG_DATA_HOME="$xdg" "$prog/orvane2-cli" version)"
XDG_DATA_HOME="$xdg" "$prog/orvane2-cli" --help | grep -q "Settings folder: $xdg/orvane2/" || fail "--help folder"
touch "$prog/portable"
XDG_DATA_HOME="$xdg" "$prog/orvane2-cli" version | grep -q "Settings folder: $prog/$" || fail "portable folder"
rm "$prog/portable"; cp -r "$base/Data2" "$prog/Data2"; cp "$base/Orvane.ini" "$prog/"
XDG_DATA_HOME="$xdg" "$prog/orvane2-cli" version | grep -q "Settings folder: $prog/$" || fail "data in the program folder"
# An installed package's program folder: its data moves to the user's folder once, with a notice.
touch "$prog/orvane2.installed"
out=$(XDG_DATA_HOME="$xdg" "$prog/orvane2-cli" version 2>&1)
echo "$out" | grep -q "Settings folder: $xdg/orvane2/" || fail "package folder used: $out"
echo "$out" | grep -q "移しました" || fail "no notice of the move: $out"
[ -f "$xdg/orvane2/Data2/令和08年給与･賞与.dat" ] && [ ! -e "$prog/Data2" ] || fail "data not moved"
XDG_DATA_HOME="$xdg" "$prog/orvane2-cli" company list | grep -q '本社' || fail "moved data not used"
exit 0
