#!/usr/bin/env bash
# The yearly resident-tax amounts: saved in May, they apply from the first pay paid in June (the
# May run of a company paying the month after), runs already saved keep what they deducted; the
# notices' CSV is checked line by line; a leaver in February gets the proposal for February to May.
set -u
cli=$1
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
json() {
    python3 -c "import json,sys; d=json.load(open('$1')); K={e['slot']:e for e in d.get('Koujo',[])}; print($2)"
}
check() { got=$(json "$1" "$2"); [ "$got" = "$3" ] || fail "$2 = $got, expected $3"; }
run() { "$cli" --base "$base" "$@"; }

kihon='"Kihon":{"Syamei":"住民税商事","Nissu":21,"Jikan":168,"SikyuKbn":1,"KoyRitu":0.55}'
syain='"Syain":[{"slot":1,"Simei":"住民　一","UniqueKey":"k1","Keitai":1,"Chingin1":250000,"Juumin6":5500,"Juumin":5000},
 {"slot":2,"Simei":"住民　二","UniqueKey":"k2","Keitai":1,"Chingin1":200000,"Juumin6":3000,"Juumin":3000}]'
for k in 3 4; do
    echo "{$kihon,$syain}" | run period import --year 2026 --period $k || fail "import $k"
    run calc --year 2026 --period $k --save >/dev/null || fail "calc $k"
done
run period export --year 2026 --period 4 >"$base/before.json" || fail "export before"

# The notices arrive in May: k1 100,000 (June 8,700, then 8,300), k2 57,300 (5,600, 4,700).
printf '%s' '[{"Key":"k1","June":8700,"Monthly":8300,"Annual":100000},{"Key":"k2","June":5600,"Monthly":4700}]' |
    run residenttax save --year 2026 >/dev/null || fail "save"
run residenttax show --year 2026 >"$base/show.json" || fail "show"
check "$base/show.json" "[(e['Key'], e['June'], e['Monthly'], e['Annual']) for e in d['Employees']]" \
    "[('k1', 8700, 8300, 100000), ('k2', 5600, 4700, 57300)]"
# The April run (paid in May) still deducts last year's amount; the May run, paid in June,
# deducts June's; the June run, paid in July, the monthly amount.
run calc --year 2026 --period 4 >"$base/p4.json" || fail "calc 4"
check "$base/p4.json" "[K[1]['Juumin'], K[2]['Juumin']]" "[5000, 3000]"
run period export --year 2026 --period 4 >"$base/after.json" || fail "export after"
cmp -s <(json "$base/before.json" "d['Koujo']") <(json "$base/after.json" "d['Koujo']") || fail "the saved run changed"
for k in 5 6; do
    echo "{$kihon,$syain}" | run period import --year 2026 --period $k || fail "import $k"
done
run calc --year 2026 --period 5 >"$base/p5.json" || fail "calc 5"
check "$base/p5.json" "[K[1]['Juumin'], K[2]['Juumin']]" "[8700, 5600]"
run calc --year 2026 --period 6 >"$base/p6.json" || fail "calc 6"
check "$base/p6.json" "[K[1]['Juumin'], K[2]['Juumin']]" "[8300, 4700]"
# 納期の特例: the runs paid June to November (here June and July) are paid by 10 December; the
# April run, paid in May, belongs to the half year before.
for k in 5 6; do run calc --year 2026 --period $k --save >/dev/null || fail "save $k"; done
run report residentpay --year 2026 --period 6 --special --csv "$base/half.csv" >/dev/null 2>&1 || fail "residentpay --special"
iconv -f CP932 -t UTF-8 "$base/half.csv" | tr -d '\r' >"$base/half.txt"
grep -q '^合計,,,2,27300$' "$base/half.txt" && grep -q '^納入対象,2026-06～2026-11,納期限,2026-12-10,$' "$base/half.txt" ||
    fail "residentpay --special: $(cat "$base/half.txt")"
run explain --year 2026 --period 5 --slot 1 --item Juumin >"$base/explain.txt" || fail "explain"
grep -q '2026年6月に支払う給与' "$base/explain.txt" || fail "explain: $(cat "$base/explain.txt")"

# The CSV of the notices: a bad line is named and nothing is stored.
printf '年度,キー,6月分,7月分以降,年税額\n2027,k1,9000,8200,99200\n2027,k2,5600,4800,57300\n' >"$base/bad.csv"
run residenttax import "$base/bad.csv" --save >/dev/null 2>"$base/err.txt" && fail "a bad CSV was taken"
grep -q '3行目' "$base/err.txt" || fail "bad line not named: $(cat "$base/err.txt")"
run residenttax show --year 2027 >"$base/none.json" || fail "show 2027"
check "$base/none.json" "[e['June'] for e in d['Employees']]" "[None, None]"
printf '年度,キー,6月分,7月分以降,年税額\n2027,k1,9000,8200,99200\n' >"$base/good.csv"
run residenttax import "$base/good.csv" --save >/dev/null || fail "import"
run residenttax show --year 2027 >"$base/next.json" || fail "show 2027 after"
check "$base/next.json" "[(e['Key'], e['June'], e['Previous']['Monthly']) for e in d['Employees'] if e['June']]" "[('k1', 9000, 8300)]"

# k1 leaves on 28 February 2027: the rest up to May must come from the February pay.
run residenttax leaver --key k1 --left 2027-02-28 --net 200000 --json >"$base/leaver.json" || fail "leaver"
check "$base/leaver.json" "(d['Collection'], d['Deducted'], d['Remainder'], d['RestFrom'], d['RestTo'])" \
    "('Mandatory', 75100, 24900, '2027-03', '2027-05')"
check "$base/leaver.json" "(d['LastPay'], d['LastPayAmount'], d['PaymentDue'], d['NotifyBy'])" \
    "('2027-02', 33200, '2027-03-10', '2027-03-10')"
# In September the rest is left to 普通徴収 unless asked for.
run residenttax leaver --key k1 --left 2026-09-30 --json >"$base/sep.json" || fail "leaver Sep"
check "$base/sep.json" "(d['Collection'], d['Ordinary'], d['Optional'], d['PaymentDue'])" "('Ordinary', 66400, True, '2026-10-13')"
echo ok
