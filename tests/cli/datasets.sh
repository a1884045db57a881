#!/usr/bin/env bash
# Company data sets, backup and restore as a user runs them.
set -u
cli=$1
root=$(mktemp -d)
trap 'chmod -R u+rwx "$root"; rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
base="$root/base"
tree() { (cd "$1" && find . ! -name Orvane2.lock -print0 | sort -z | xargs -0 -I{} sh -c 'if [ -f "{}" ]; then echo "{} $(md5sum < "{}")"; else echo "{}"; fi'); }

printf '%s' '{"Kihon":{"Syamei":"株式会社テスト","Nissu":21,"Jikan":168},
 "Syain":[{"slot":1,"Simei":"山田　太郎","UniqueKey":"k1","Keitai":1,"Chingin1":250000}]}' |
    "$cli" --base "$base" period import --year 2026 --period 4 || fail "period import"

# Two sets added, the first deleted: the next add reuses _a; a leftover Data2_c is skipped.
[ "$("$cli" --base "$base" company add | cut -f1)" = _a ] || fail "first add is not _a"
[ "$("$cli" --base "$base" company add --name 二号店 | cut -f1)" = _b ] || fail "second add is not _b"
"$cli" --base "$base" company delete _a --yes || fail "delete _a"
[ "$("$cli" --base "$base" company add | cut -f1)" = _a ] || fail "_a not reused"
mkdir -p "$base/Data2_c"; cp "$base/Data2/令和08年給与･賞与.dat" "$base/Data2_c/"
[ "$("$cli" --base "$base" company add | cut -f1)" = _d ] || fail "leftover Data2_c not skipped"
"$cli" --base "$base" company delete - --yes 2>/dev/null; [ $? -eq 2 ] || fail "default set deleted"
"$cli" --base "$base" company delete _b 2>/dev/null; [ $? -eq 2 ] || fail "delete without --yes"
"$cli" --base "$base" company rename _b "　" 2>&1 | grep -q '名称が入力されていません。' || fail "blank name"
"$cli" --base "$base" company rename _b "本店" >/dev/null || fail "rename"
"$cli" --base "$base" company list | tr -d ' \n' | grep -q '"suffix":"_b","name":"本店","valid":true' ||
    fail "renamed entry not listed"

# By reference: another installation's settings and "*.dat" files; a copy that fails leaves nothing.
other="$root/other"; mkdir -p "$other/Data2"
printf '[Option]\r\n' >"$other/Orvane.ini"; echo year >"$other/Data2/令和07年給与･賞与.dat"
"$cli" --base "$base" company add --from "$other" 2>&1 | grep -q 'Data2フォルダーを指定して下さい。' || fail "non-Data2 folder"
[ "$("$cli" --base "$base" company add --from "$other/Data2" | cut -f1)" = _e ] || fail "add by reference"
cmp -s "$other/Data2/令和07年給与･賞与.dat" "$base/Data2_e/令和07年給与･賞与.dat" || fail "reference copy"
[ "$(stat -c %a "$base/Data2_e")" = 700 ] || fail "reference folder mode"
"$cli" --base "$base" company delete _e --yes || fail "delete _e"
mkdir -p "$root/broken/Data2" "$root/broken/Orvane.ini"
snap=$(tree "$base")
out=$("$cli" --base "$base" company add --from "$root/broken/Data2" 2>&1); rc=$?
[ $rc -eq 2 ] || fail "a failed reference copy exit $rc"
echo "$out" | grep -q 'broken/Orvane.ini' || fail "the failed file not named: $out"
[ "$(tree "$base")" = "$snap" ] || fail "a failed reference copy left something"

# A hand-edited entry without suffix is listed invalid and its folder is never touched.
sed -i '/^Data5=/d' "$base/Orvane.ini"
printf 'Data5=%s\r\n' "$(printf '手書きの会社' | iconv -f UTF-8 -t CP932)" >>"$base/Orvane.ini"
sed -i 's/^Count=4/Count=5/' "$base/Orvane.ini"
"$cli" --base "$base" company list | tr -d ' \n' | grep -q '"name":"手書きの会社","valid":false' ||
    fail "entry without suffix not invalid"
before=$(tree "$base/Data2")
"$cli" --base "$base" company delete "" --yes 2>/dev/null; [ $? -eq 2 ] || fail "deleted via empty suffix"
[ "$(tree "$base/Data2")" = "$before" ] || fail "default folder touched"

# Backup onto the live data is refused, nothing changed.
snap=$(tree "$base")
for t in "$base" "$base/Data2" "$root"; do
    out=$("$cli" --base "$base" backup "$t" 2>&1); rc=$?
    [ $rc -eq 2 ] || fail "backup onto $t: exit $rc"
    echo "$out" | grep -q 'バックアップ先(復元元)にカナリエのデータ用フォルダーは指定できません。' || fail "message: $out"
done
[ "$(tree "$base")" = "$snap" ] || fail "a refused backup changed the data"

# A data set without its settings file: the backup says that, not a disk error, and writes nothing.
noini="$root/noini"; mkdir -p "$noini/Data2"; cp "$base/Data2/令和08年給与･賞与.dat" "$noini/Data2/"
out=$("$cli" --base "$noini" backup "$root/noini-backup" 2>&1); rc=$?
[ $rc -eq 2 ] && [[ $out == *バックアップするデータが有りません* ]] && [[ $out == *Orvane.ini* ]] &&
    [[ $out != *容量不足* ]] || fail "backup without Orvane.ini: exit $rc $out"
[ ! -e "$root/noini-backup" ] || fail "a refused backup made its folder"

# backup then restore: the data equals the backup.
bk="$root/backup"
"$cli" --base "$base" backup "$bk" >/dev/null || fail "backup"
[ -f "$bk/令和08年給与･賞与.dat" ] && [ -f "$bk/Orvane.ini" ] && [ -f "$bk/Data2_c/令和08年給与･賞与.dat" ] ||
    fail "backup layout: $(ls "$bk")"
[ "$(stat -c %a "$bk/令和08年給与･賞与.dat")" = 600 ] || fail "backup file mode"
echo changed >>"$base/Data2/システムログ.dat"
rm -f "$base/Data2/令和08年給与･賞与.dat"
"$cli" --base "$base" restore "$bk" 2>/dev/null; [ $? -eq 2 ] || fail "restore without --yes"
"$cli" --base "$base" restore "$bk" --yes | grep -q '復元前のデータ' || fail "restore"
# The backup's files over the data; the log the backup does not have stays.
diff -r --exclude='Data2_*' --exclude='*.ini' --exclude=Orvane2-backup.txt --exclude=システムログ.dat \
    "$bk" "$base/Data2" || fail "Data2 differs from the backup"
grep -q changed "$base/Data2/システムログ.dat" || fail "a file the backup lacks was not kept"
for d in "$bk"/Data2_*; do diff -r "$d" "$base/$(basename "$d")" || fail "$d differs"; done
cmp "$bk/Orvane.ini" "$base/Orvane.ini" || fail "settings differ"
kept=$(ls -d "$base"/復元前のデータ_* | head -1)
[ -f "$kept/システムログ.dat" ] && [ -f "$kept/Orvane2-backup.txt" ] || fail "previous state not kept as a backup"
"$cli" --base "$base" period export --year 2026 --period 4 >/dev/null || fail "restored year unreadable"

# A restore that fails leaves the data as it was: a short yearly file, an unreadable file.
snap=$(tree "$base")
cp -r "$bk" "$root/bad"
head -c 100 "$bk/令和08年給与･賞与.dat" >"$root/bad/令和07年給与･賞与.dat"
"$cli" --base "$base" restore "$root/bad" --yes 2>/dev/null; [ $? -eq 2 ] || fail "short yearly file restored"
[ "$(tree "$base")" = "$snap" ] || fail "a refused restore changed the data"
rm "$root/bad/令和07年給与･賞与.dat"
# An unreadable file: root reads every file, so as root the restore runs as "nobody" on a copy
# of the data it owns.
unreadable_restore() { # [runner...]
    "$@" "$cli" --base "$base" restore "$root/bad" --yes 2>"$root/err.txt"; rc=$?
    [ $rc -eq 2 ] && grep -q "Orvane.ini" "$root/err.txt" || fail "unreadable file restored (exit $rc: $(cat "$root/err.txt"))"
    [ "$(tree "$base")" = "$snap" ] || fail "a failed restore changed the data"
    echo "unreadable source: $(head -c 300 "$root/err.txt")"
}
chmod 000 "$root/bad/Orvane.ini"
if [ "$(id -u)" != 0 ]; then
    unreadable_restore
elif command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    chown -R nobody "$root"
    chmod 755 "$root"
    snap=$(tree "$base")
    unreadable_restore setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups
fi
exit 0
