#!/usr/bin/env bash
# The year-end adjustment end to end: a company paying the month after (SikyuKbn 1) across two
# yearly files, declarations (strict), yearend calc by pay date, settle in the last pay of the
# year and its refusal in an earlier run, the settlement kept by a recomputation, stale after a
# change, the 省略する method, the working, a closed run and a year without figures.
set -u
cli=$1
base=${KEEP:-$(mktemp -d)}
[ -n "${KEEP:-}" ] || trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
val() { python3 -c "import json,sys; d=json.load(open('$1')); E={e['Slot']:e for e in d.get('Employees',[])}; print($2)"; }
check() { got=$(val "$1" "$2"); [ "$got" = "$3" ] || fail "$1: $2 = $got, expected $3"; }
period() { # year k python-expression over the exported period d (K: deductions by slot)
    "$cli" --base "$base" period export --year "$1" --period "$2" >"$base/p.json" || fail "export $1/$2"
    python3 -c "import json; d=json.load(open('$base/p.json')); K={e['slot']:e for e in d['Koujo']}; S={e['slot']:e for e in d['Sikyu']}; print($3)"
}

kihon='"Kihon":{"Syamei":"年調商事","Nissu":21,"Jikan":168,"Sikyubi":25,"SikyuKbn":1,"KoyRitu":0.55,
 "KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15}'
syain='"Syain":[
 {"slot":1,"Simei":"山田　太郎","UniqueKey":"k1","Keitai":1,"Chingin1":300000,"Kenkou":true,
  "KenhoRyo":14775,"NenHoken":true,"KoseiRyo":27450,"Koyou":true,"Sinzoku":1,"Tanjobi":19800101},
 {"slot":2,"Simei":"鈴木　花子","UniqueKey":"k2","Keitai":1,"Chingin1":250000,"Kenkou":true,
  "KenhoRyo":12805,"NenHoken":true,"KoseiRyo":23790,"Koyou":true}]'
make_run() { # year k [head]
    echo "{${3:-}$kihon,$syain}" | "$cli" --base "$base" period import --year "$1" --period "$2" >/dev/null ||
        fail "import $1/$2"
    "$cli" --base "$base" calc --year "$1" --period "$2" --save >/dev/null || fail "calc $1/$2"
}
make_run 2025 12
for k in 1 2 3 4 5 6 7 8 9 10 11 12; do make_run 2026 $k; done
# The winter bonus, paid 10 December: before the November salary paid on the 25th.
bonus='"Head":{"SikyuM":[0,12,0],"SikyuD":[0,10,0]},'
make_run 2026 14 "$bonus"
"$cli" --base "$base" period export --year 2026 --period 14 >"$base/b.json"
python3 - "$base/b.json" <<'EOF' || fail "bonus amounts"
import json, sys
d = json.load(open(sys.argv[1]))
for s in d['Sikyu']:
    s['Kihonkyu'] = 400000 if s['slot'] == 1 else 300000
json.dump(d, open(sys.argv[1], 'w'), ensure_ascii=False)
EOF
"$cli" --base "$base" period import --year 2026 --period 14 <"$base/b.json" >/dev/null || fail "bonus import"
"$cli" --base "$base" calc --year 2026 --period 14 --save >/dev/null || fail "bonus calc"

# The year by pay date: December 2025's salary (paid January 2026), January..November, the bonus;
# December 2026's salary is paid in 2027.
expected=0
for run in "2025 12" "2026 1" "2026 2" "2026 3" "2026 4" "2026 5" "2026 6" "2026 7" "2026 8" \
    "2026 9" "2026 10" "2026 11" "2026 14"; do
    expected=$((expected + $(period $run "S[1]['KazeiTotal']")))
done
"$cli" --base "$base" yearend calc --year 2026 --json >"$base/c.json" || fail "yearend calc"
check "$base/c.json" "E[1]['Pay']" "$expected"
check "$base/c.json" "sorted(d['Totals'].keys())" \
    "['AnnualTax', 'Eligible', 'Employees', 'Pay', 'Refunds', 'Shortfalls', 'Stale', 'TaxWithheld']"
check "$base/c.json" "(E[1]['UniqueKey'], E[1]['Eligible'], E[1]['Warnings'])" "('k1', True, ['申告内容が未入力です'])"
check "$base/c.json" "E[1]['DeductionsTotal'] == E[1]['Social'] + 1040000" "True"

# Declarations: refused whole, naming the key; nothing saved.
refuse() { # json expected-key
    echo "$1" | "$cli" --base "$base" yearend declare --year 2026 --slot 1 --save 2>"$base/err"
    [ $? -eq 2 ] || fail "declare $1 not refused with 2"
    grep -q "$2" "$base/err" || fail "declare $1: $(cat "$base/err") does not name $2"
}
refuse '{"Spouse":null,"Bonus":1}' 'Bonus'
refuse '{"Insurance":{"LifeNew":"80000"}}' 'Insurance.LifeNew'
refuse '{"OtherIncome":-1}' 'OtherIncome'
refuse '{"Relatives":[{"Name":"子","Birth":"2010-02-29"}]}' 'Relatives\[0\].Birth'
refuse '{"Spouse":{"Name":"配偶者","Birth":"1980-01-01","MyNo":"12345"}}' 'Spouse.MyNo'
refuse '{"MyNo":"123456789012"}' 'MyNo.*検査用数字'
refuse '{"Kana":"yamada taro"}' 'Kana.*全角カタカナ'
refuse '{"Kana":"ﾊﾅｺ"}' 'Kana.*全角カタカナ'
refuse '{"Insurance":{"Social":1000,"NationalPension":1001}}' 'Insurance.NationalPension'
refuse '{"Relatives":[{"Name":"父","Birth":"1959-01-01","NonresidentReason":"Study"}]}' 'Relatives\[0\].NonresidentReason'
refuse '{"Relatives":[{"Name":"父","Birth":"1959-01-01","Nonresident":true,"NonresidentReason":"Abroad"}]}' 'Relatives\[0\].NonresidentReason'
refuse '{"Previous":{"Left":"2025-12-31"}}' 'Previous.Left'
refuse '{"Relatives":[{"Name":"子","Birth":"2010-02-01","MyNo":"123456789012"}]}' 'Relatives\[0\].MyNo'
"$cli" --base "$base" yearend declaration --year 2026 --slot 1 >"$base/d.json" 2>/dev/null || fail "declaration"
check "$base/d.json" "(d['Slot'], d['UniqueKey'], d['Confirmed'])" "(1, 'k1', False)"
echo '{"Spouse":{"Name":"山田　花子","Birth":"1982-02-03","Income":0},
 "Insurance":{"LifeNew":80000,"Earthquake":20000}}' |
    "$cli" --base "$base" yearend declare --year 2026 --key k1 >/dev/null || fail "declare check"
"$cli" --base "$base" yearend declaration --year 2026 --slot 1 >"$base/d.json" 2>/dev/null
check "$base/d.json" "d['Confirmed']" "False" # checked only
echo '{"Spouse":{"Name":"山田　花子","Birth":"1982-02-03","Income":0},
 "Insurance":{"LifeNew":80000,"Earthquake":20000}}' |
    "$cli" --base "$base" yearend declare --year 2026 --key k1 --save >/dev/null || fail "declare save"
# What declaration prints, declare takes back.
"$cli" --base "$base" yearend declaration --year 2026 --key k1 >"$base/d.json" || fail "declaration"
"$cli" --base "$base" yearend declare --year 2026 --slot 1 <"$base/d.json" >/dev/null || fail "round trip"
"$cli" --base "$base" yearend declare --year 2026 --slot 2 <"$base/d.json" 2>/dev/null
[ $? -eq 2 ] || fail "another employee's declaration taken"
mode=$(stat -c %a "$base/Data2/company.db")
[ "$mode" = 600 ] || fail "company.db mode $mode"

"$cli" --base "$base" yearend calc --year 2026 --json >"$base/c.json" || fail "yearend calc 2"
check "$base/c.json" "(E[1]['Declared'], E[1]['SpouseDeduction'], E[1]['LifeInsurance'], E[1]['EarthquakeInsurance'])" \
    "(True, 380000, 40000, 20000)"
diff1=$(val "$base/c.json" "E[1]['Difference']")
[ "$diff1" -lt 0 ] || fail "no refund: $diff1"

# The bonus is not the last payment: refused per employee, naming the later run.
"$cli" --base "$base" yearend settle --year 2026 --period 14 >"$base/s.json" || fail "settle 14"
check "$base/s.json" "[e['Settled'] for e in d['Employees']]" "[False, False]"
check "$base/s.json" "'11月分給与' in E[1]['Reason']" "True"
# A closed run is never changed: the flag of period 11 at header byte 78 + 10.
file="$base/Data2/令和08年給与･賞与.dat"
python3 -c "import sys; f=open(sys.argv[1],'r+b'); f.seek(88); f.write(b'\x01')" "$file"
"$cli" --base "$base" yearend settle --year 2026 --period 11 --save 2>"$base/err" && fail "closed run settled"
grep -q "締め済みの期間は変更できません。" "$base/err" || fail "closed: $(cat "$base/err")"
python3 -c "import sys; f=open(sys.argv[1],'r+b'); f.seek(88); f.write(b'\x00')" "$file"

net_before=$(period 2026 11 "K[1]['KoujoTotal']")
"$cli" --base "$base" yearend settle --year 2026 --period 11 --save >"$base/s.json" || fail "settle 11"
check "$base/s.json" "(E[1]['Settled'], E[1]['Difference'])" "(True, $diff1)"
check "$base/s.json" "E[1]['SetAgainstRunTax'] + E[1]['Refunded']" "$((-diff1))"
check "$base/s.json" "d['ListPlaced']" "True"
[ "$(period 2026 11 "(K[1]['NentyoKafusoku'], K[1]['Manual'][22], K[1]['KoujoTotal'])")" = \
    "($diff1, True, $((net_before + diff1)))" ] || fail "settlement not in the run"
iconv -f CP932 -t UTF-8 "$base/Orvane.ini" | grep -q "年調過不足" || fail "deduction list without 年調過不足"
# A recomputation keeps it; the year's list says where it is settled.
"$cli" --base "$base" calc --year 2026 --period 11 --save >/dev/null || fail "recompute"
[ "$(period 2026 11 "K[1]['NentyoKafusoku']")" = "$diff1" ] || fail "recompute lost the settlement"
"$cli" --base "$base" yearend calc --year 2026 --json >"$base/c.json" || fail "yearend calc 3"
check "$base/c.json" "(E[1]['SettledIn'], E[1]['Stale'], d['Totals']['Stale'])" "(11, False, 0)"

# A later change to a payment of the year makes the settlement stale.
"$cli" --base "$base" period export --year 2026 --period 3 >"$base/p3.json"
python3 - "$base/p3.json" <<'EOF'
import json, sys
d = json.load(open(sys.argv[1]))
d['Syain'][0]['Chingin1'] = 320000
json.dump(d, open(sys.argv[1], 'w'), ensure_ascii=False)
EOF
"$cli" --base "$base" period import --year 2026 --period 3 <"$base/p3.json" >/dev/null || fail "import 3"
"$cli" --base "$base" calc --year 2026 --period 3 --save >/dev/null || fail "calc 3"
"$cli" --base "$base" yearend calc --year 2026 --json >"$base/c.json" || fail "yearend calc 4"
check "$base/c.json" "(E[1]['Stale'], E[2]['Stale'], d['Totals']['Stale'])" "(True, False, 1)"
"$cli" --base "$base" yearend calc --year 2026 | grep -q "要再精算" || fail "stale not said"

# Settled again with the run's tax not computed (省略する): its tax is 0 and the whole year is
# settled; the net pay is the same as with the other method.
"$cli" --base "$base" yearend settle --year 2026 --period 11 --omit --save >"$base/s.json" || fail "omit"
check "$base/s.json" "(d['Method'], E[1]['RunTax'], E[1]['Refunded'])" "('省略する', 0, $(val "$base/s.json" "-E[1]['Difference']"))"
[ "$(period 2026 11 "(K[1]['Syotoku'], K[1]['Manual'][7])")" = "(0, True)" ] || fail "omit: run tax"
"$cli" --base "$base" yearend calc --year 2026 --json >"$base/c.json" || fail "yearend calc 5"
check "$base/c.json" "(E[1]['Stale'], E[1]['Difference'] == E[1]['Settled'])" "(False, True)"

# The working: every box a step.
"$cli" --base "$base" yearend explain --year 2026 --slot 1 --json >"$base/e.json" || fail "explain"
check "$base/e.json" "[s['item'] for s in d['steps'] if s['item'] in ('PayIncome','BasicDeduction','ComputedTax','AnnualTax','Difference')]" \
    "['PayIncome', 'BasicDeduction', 'ComputedTax', 'AnnualTax', 'Difference']"
check "$base/e.json" "[s['table']['file'] for s in d['steps'] if s['item'] == 'ComputedTax']" "['年末調整.csv']"
"$cli" --base "$base" yearend explain --year 2026 --key k1 | grep -q "㉖ 年調年税額" || fail "explain text"

# A separate settlement: recorded and listed.
"$cli" --base "$base" yearend settle --year 2026 --separate --slot 2 --save >"$base/s.json" || fail "separate"
check "$base/s.json" "E[2]['Settled']" "False" # settled in run 11 already, not stale
# A year without its figures is refused, naming them; no other year's are used.
make_run 2025 11
"$cli" --base "$base" yearend calc --year 2025 2>"$base/err" && fail "2025 adjusted"
grep -q "2025年分の年末調整の表データ" "$base/err" || fail "2025: $(cat "$base/err")"
echo "yearend: ok"
