#!/usr/bin/env bash
# Premiums during childcare leave, for a company that pays each month's salary the month after:
# the exemption follows the premium month, so the May and June pays deduct nothing for a leave
# from 10 April to 20 June and the July pay deducts June's; a June bonus during a leave of more
# than a month that covers the end of June carries no premiums. Employment insurance is charged
# on what is paid throughout. A run saved before its leave was recorded or deleted is named on
# standard error (the notice the desktop shows on opening it) and changed only by calc --save, never once it is closed.
set -u
cli=$1
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
json() { # file python-expression: prints the value
    python3 -c "import json,sys; d=json.load(open('$1')); g=d.get if isinstance(d, dict) else (lambda k, v: v); K={e['slot']:e for e in g('Koujo',[])}; N={e['slot']:e for e in g('NetPay',[])}; print($2)"
}
check() { got=$(json "$1" "$2"); [ "$got" = "$3" ] || fail "$2 = $got, expected $3"; }
run() { "$cli" --base "$base" "$@"; }

kihon='"Kihon":{"Syamei":"育休商事","Nissu":21,"Jikan":168,"Jigyo":true,"SikyuKbn":1,"KoyRitu":0.55,
 "KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15,"SienRitu":0.115}'
syain='"Syain":[
 {"slot":1,"Simei":"育休　一","UniqueKey":"k1","Keitai":1,"Chingin1":300000,"KenhoTokyu":22,
  "Kenkou":true,"Kaigo":true,"KenhoRyo":14775,"KaigoRyo":2430,"NenHoken":true,"KoseiRyo":27450,
  "SienRyo":345,"Koyou":true},
 {"slot":2,"Simei":"育休　二","UniqueKey":"k2","Keitai":1,"Chingin1":300000,"KenhoTokyu":22,
  "Kenkou":true,"KenhoRyo":14775,"NenHoken":true,"KoseiRyo":27450,"SienRyo":345,"Koyou":true}]'
for k in 3 4 5 6; do
    echo "{$kihon,$syain}" | run period import --year 2026 --period $k || fail "import $k"
done
# k1: 10 April to 20 June; k2: 20 May to 10 July (a June bonus).
printf '%s' '[{"Key":"k1","Kind":"Childcare","From":"2026-04-10","To":"2026-06-20","Requested":"2026-04-01"},
 {"Key":"k2","Kind":"Childcare","From":"2026-05-20","To":"2026-07-10","Requested":"2026-05-01"}]' |
    run leave save >"$base/saved.txt" || fail "leave save"
run leave list --key k1 >"$base/list.json" || fail "leave list"
check "$base/list.json" "[(l['Kind'], l['From'], l['To']) for l in d]" "[('Childcare', '2026-04-10', '2026-06-20')]"

premiums="[K[1][f] for f in ('KenhoRyo','KaigoRyo','KoseiRyo','SienRyo')]"
# Period k is paid in month k + 1 and deducts the premiums of month k.
for k in 3 4 5 6; do
    run calc --year 2026 --period $k --save >"$base/p$k.json" || fail "calc $k"
    [ "$(json "$base/p$k.json" "K[1]['KoyouRyo'] > 0")" = True ] || fail "no employment insurance in period $k"
done
check "$base/p3.json" "$premiums" "[14775, 2430, 27450, 345]"
check "$base/p4.json" "$premiums" "[0, 0, 0, 0]"
check "$base/p4.json" "N[1]['Exempt']" "{'Month': '2026-04', 'Rule': '育児休業等（月末を含む）'}"
check "$base/p5.json" "$premiums" "[0, 0, 0, 0]"
check "$base/p5.json" "N[1]['Exempt']['Month']" "2026-05"
check "$base/p6.json" "$premiums" "[14775, 2430, 27450, 345]"
check "$base/p6.json" "'Exempt' in N[1]" False
# k2: the May premium (period 5) is exempt, June's (period 6) too: June's end is inside.
check "$base/p5.json" "[K[2]['KenhoRyo'], K[2]['KoseiRyo']]" "[0, 0]"
check "$base/p6.json" "[K[2]['KenhoRyo'], K[2]['KoseiRyo']]" "[0, 0]"
# The working names the leave and the rule.
run explain --year 2026 --period 4 --slot 1 --item KoseiRyo >"$base/explain.txt" || fail "explain"
grep -q '育児休業等（月末を含む）: 育児休業等 2026-04-10〜2026-06-20' "$base/explain.txt" ||
    fail "explain: $(cat "$base/explain.txt")"

# A June bonus: k2's leave runs past one month from 20 May and covers 30 June: no premiums; k1's
# ended 20 June: charged.
bonus='{"Head":{"SikyuM":[6,0,0],"SikyuD":[30,0,0]},"Kihon":{"Syamei":"育休商事","KoyRitu":0.55,
 "KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15,"SienRitu":0.115},'"${syain}"',
 "Sikyu":[{"slot":1,"Kihonkyu":500000},{"slot":2,"Kihonkyu":500000}]}'
echo "$bonus" | run period import --year 2026 --period 13 || fail "import bonus"
run calc --year 2026 --period 13 >"$base/bonus.json" || fail "calc bonus"
check "$base/bonus.json" "[K[2][f] for f in ('KenhoRyo','KaigoRyo','KoseiRyo','SienRyo')]" "[0, 0, 0, 0]"
check "$base/bonus.json" "N[2]['Exempt']" "{'Month': '2026-06', 'Rule': '育児休業等（賞与・1か月超）'}"
check "$base/bonus.json" "[K[a]['KoyouRyo'] for a in (1, 2)]" "[2750, 2750]"
check "$base/bonus.json" "K[1]['KenhoRyo'] > 0 and K[1]['KoseiRyo'] > 0" True

# A leave deleted: the May pay deducts April's premiums again. The run saved exempt is named on
# standard error and stays as saved until calc --save.
saved_premiums() { run period export --year 2026 --period 4 >"$base/export.json" || fail "export";
    json "$base/export.json" "$premiums"; }
echo '{"Key":"k1","From":"2026-04-10"}' | run leave save --delete >/dev/null || fail "delete"
run calc --year 2026 --period 4 >"$base/p4b.json" 2>"$base/warn.txt" || fail "calc after delete"
check "$base/p4b.json" "$premiums" "[14775, 2430, 27450, 345]"
grep -q '【育休　一】 休業による免除の対象ではなくなりました' "$base/warn.txt" || fail "no warning: $(cat "$base/warn.txt")"
grep -q '育休　二' "$base/warn.txt" && fail "k2's premiums agree: $(cat "$base/warn.txt")"
[ "$(saved_premiums)" = "[0, 0, 0, 0]" ] || fail "calc without --save changed the file: $(saved_premiums)"
run calc --year 2026 --period 4 --save >/dev/null 2>&1 || fail "calc --save after delete"
[ "$(saved_premiums)" = "[14775, 2430, 27450, 345]" ] || fail "not recomputed by --save: $(saved_premiums)"
run calc --year 2026 --period 4 >/dev/null 2>"$base/warn.txt" || fail "calc again"
grep -q '休業' "$base/warn.txt" && fail "warned after saving: $(cat "$base/warn.txt")"
# Recorded again after that save: the saved premiums are named as now exempt; once the period is
# closed it is said to stay as it is, and its file is never changed.
printf '%s' '{"Key":"k1","Kind":"Childcare","From":"2026-04-10","To":"2026-06-20","Requested":"2026-04-01"}' |
    run leave save >/dev/null || fail "leave save again"
run period close --year 2026 --period 4 >/dev/null || fail "close"
run calc --year 2026 --period 4 >/dev/null 2>"$base/warn.txt"
grep -q '【育休　一】 2026-04分 育児休業等（月末を含む）.*保険料を免除' "$base/warn.txt" || fail "no warning: $(cat "$base/warn.txt")"
grep -q '締め済みの期間のため、保存済みのまま変更しません' "$base/warn.txt" || fail "closed not said: $(cat "$base/warn.txt")"
[ "$(saved_premiums)" = "[14775, 2430, 27450, 345]" ] || fail "closed run changed: $(saved_premiums)"
run period reopen --year 2026 --period 4 >/dev/null || fail "reopen"
echo '{"Key":"k1","From":"2026-04-10"}' | run leave save --delete >/dev/null || fail "delete again"
# Bad input is refused with the field named, and nothing is stored.
echo '{"Key":"k1","Kind":"Sick","From":"2026-04-10","To":"2026-05-01"}' | run leave save >/dev/null 2>"$base/err.txt" &&
    fail "a bad kind was saved"
grep -q 'Kind' "$base/err.txt" || fail "bad kind: $(cat "$base/err.txt")"
run leave list >"$base/all.json" || fail "list all"
check "$base/all.json" "[l['Key'] for l in d]" "['k2']"
echo ok
