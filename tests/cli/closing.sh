#!/usr/bin/env bash
# Closing a paid period (締め): every writer refuses it until it is reopened.
set -u
cli=$1
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
file="$base/Data2/令和08年給与･賞与.dat"
run() { "$cli" --base "$base" "$@"; }
refused='締め済みの期間は変更できません。'

period='{"Kihon":{"Syamei":"株式会社テスト","Nissu":21,"Jikan":168,"KenRitu":4.955},
 "Syain":[{"slot":1,"Simei":"山田　太郎","UniqueKey":"260101_090000","Keitai":1,"Chingin1":250000}],
 "Kintai":[{"slot":1,"SyukkinNissu":20}]}'
printf '%s' "$period" | run period import --year 2026 --period 4 || fail "import failed"
run employees export --year 2026 --period 4 --out "$base/employees.csv" 2>/dev/null ||
    fail "employees export failed"

out=$(run period close --year 2026 --period 5 2>&1); rc=$?
[ $rc -eq 1 ] || fail "closing a period never saved: exit $rc"
echo "$out" | grep -q '保存されていない期間は締められません。' || fail "no reason given: $out"

out=$(run period close --year 2026 --period 4) || fail "close failed"
[ "$out" = "令和8年4月支給給与: 締めました。" ] || fail "close said: $out"
run period export --year 2026 --period 4 | tr -d ' \n' |
    grep -q '"Sime":\[false,false,false,true,false' || fail "the closed flag is not in the header"
[ "$(od -An -tu1 -j81 -N1 "$file" | tr -d ' ')" = 1 ] || fail "the flag is not at header offset 81"
out=$(run period close --year 2026 --period 4) || fail "closing again failed"
[ "$out" = "令和8年4月支給給与: 既に締め済みです。" ] || fail "closing again said: $out"

# Every writer refuses with the same message and leaves the file as it was.
cp "$file" "$base/closed.dat"
expect_refused() { # what, command...
    local what=$1; shift
    out=$("$@" 2>&1 </dev/null); rc=$?
    [ $rc -ne 0 ] || fail "$what: accepted a closed period"
    echo "$out" | grep -q "$refused" || fail "$what: $out"
    cmp -s "$file" "$base/closed.dat" || fail "$what changed the file"
}
expect_refused "calc --save" run calc --year 2026 --period 4 --save
expect_refused "rates --apply --save" run rates --year 2026 --period 4 --apply --save
expect_refused "employees import --save" \
    run employees import --year 2026 --period 4 "$base/employees.csv" --save
out=$(printf '%s' "$period" | run period import --year 2026 --period 4 2>&1); rc=$?
[ $rc -eq 1 ] && echo "$out" | grep -q "$refused" || fail "period import: exit $rc: $out"
cmp -s "$file" "$base/closed.dat" || fail "period import changed the file"
# Reading it is fine.
run calc --year 2026 --period 4 >/dev/null 2>&1 || fail "calc of a closed period failed"

out=$(run period reopen --year 2026 --period 4) || fail "reopen failed"
[ "$out" = "令和8年4月支給給与: 締めを解除しました。" ] || fail "reopen said: $out"
run log show | grep -q '給与/賞与データの締めを解除（令和8年4月支給給与）' || fail "reopening not logged"
run log show | grep -q '給与/賞与データの締め（令和8年4月支給給与）' || fail "closing not logged"
run calc --year 2026 --period 4 --save >/dev/null 2>&1 || fail "calc --save after reopening failed"
exit 0
