#!/usr/bin/env bash
# The child-support levy from pay month May 2026: a company saved without it, the statutory-rate
# check and its application, the levy in calc; the dated pension cap of premium; the bonus tax
# exception's proposed figure; a missing table stops the calculation.
set -u
cli=$1
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
json() { # file python-expression: prints the value
    python3 -c "import json,sys; d=json.load(open('$1')); S={e['slot']:e for e in d.get('Syain',[])}; K={e['slot']:e for e in d.get('Koujo',[])}; print($2)"
}
check() { got=$(json "$1" "$2"); [ "$got" = "$3" ] || fail "$2 = $got, expected $3"; }

# Employee 1 pays care (grade 22, 300,000), employee 2 does not (grade 10, 134,000), employee 3
# has no health insurance but a stale care flag.
kihon='"Kihon":{"Syamei":"支援金商事","Nissu":21,"Jikan":168,"Jigyo":true,"KoyRitu":0.5,
 "KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15}'
syain='"Syain":[
 {"slot":1,"Simei":"介護　あり","UniqueKey":"k1","Keitai":1,"Chingin1":300000,"KenhoTokyu":22,
  "Kenkou":true,"Kaigo":true,"KenhoRyo":14775,"KaigoRyo":2430,"NenHoken":true,"KoseiRyo":27450},
 {"slot":2,"Simei":"介護　なし","UniqueKey":"k2","Keitai":1,"Chingin1":134000,"KenhoTokyu":10,
  "Kenkou":true,"KenhoRyo":6599,"KaigoRyo":1086,"NenHoken":true,"KoseiRyo":12261},
 {"slot":3,"Simei":"健保　なし","UniqueKey":"k3","Keitai":1,"Chingin1":200000,"Kaigo":true,"KaigoRyo":1500}]'
for k in 4 5; do
    echo "{$kihon,$syain}" | "$cli" --base "$base" period import --year 2026 --period $k || fail "import $k"
done

# Saved before the levy existed: no levy anywhere, and no care premium without health insurance.
"$cli" --base "$base" calc --year 2026 --period 5 >"$base/before.json" || fail "calc before"
check "$base/before.json" "[K[a]['SienRyo'] for a in (1,2,3)]" "[0, 0, 0]"
check "$base/before.json" "K[3]['KaigoRyo']" 0
check "$base/before.json" "[(t['file'], t['year'], t['provisional']) for t in d['Tables'] if t['file'].startswith('税額表')]" \
    "[('税額表(給与).dat', 2026, False), ('税額表(賞与).dat', 2026, False)]"

# April pay charges March premiums: nothing differs. May pay charges April's: the levy does.
"$cli" --base "$base" rates --year 2026 --period 4 --pref 13 >"$base/april.json" || fail "rates April"
check "$base/april.json" "d['differs']" "[]"
"$cli" --base "$base" rates --year 2026 --period 5 --pref 13 >"$base/may.json" || fail "rates May"
check "$base/may.json" "d['differs']" "['SienRitu']"
check "$base/may.json" "(d['company']['SienRitu'], d['statutory']['SienRitu'], d['PremiumMonth'])" "(0.0, 0.115, '2026-04')"
check "$base/may.json" "d['statutory']['KenRitu']" 4.925   # 東京都 9.85 % halved
"$cli" --base "$base" rates --year 2026 --period 5 --pref 13 --apply --save >/dev/null || fail "apply"
"$cli" --base "$base" period export --year 2026 --period 5 >"$base/applied.json" || fail "export"
check "$base/applied.json" "(d['Kihon']['SienRitu'], d['Kihon']['KenpoPref'])" "(0.115, 13)"
# 300,000: 17,550 - 17,205 = 345 with care; 134,000 without care: 6,754 - 6,599 = 155.
check "$base/applied.json" "[S[a]['SienRyo'] for a in (1,2)]" "[345, 155]"
check "$base/applied.json" "[K[a]['SienRyo'] for a in (1,2,3)]" "[345, 155, 0]"
check "$base/applied.json" "K[1]['SyahoTotal'] - K[1]['KoyouRyo']" $((14775 + 2430 + 27450 + 345))
# calc shows the net pay (pay less deductions), lower by the levy; its output imports back.
"$cli" --base "$base" calc --year 2026 --period 5 >"$base/levied.json" || fail "calc after"
net="[(e['slot'], e['SasihikiSikyu'] + K[e['slot']]['KoujoTotal']) for e in d['NetPay']]"
check "$base/before.json" "$net" "[(1, 300000), (2, 134000), (3, 200000)]"
check "$base/levied.json" "$net" "[(1, 300000), (2, 134000), (3, 200000)]"
before=$(json "$base/before.json" "[e['SasihikiSikyu'] for e in d['NetPay']]")
# Employee 2's taxable pay falls from 115,140 to 114,985: tax 680 -> 580, so 155 - 100.
check "$base/levied.json" "[b - e['SasihikiSikyu'] for b, e in zip($before, d['NetPay'])]" "[345, 55, 0]"
"$cli" --base "$base" period import --year 2026 --period 6 <"$base/levied.json" || fail "calc output import"
"$cli" --base "$base" rates --year 2026 --period 5 >"$base/after.json" || fail "rates after"
check "$base/after.json" "d['differs']" "[]"
# Rates not published yet are said so, never guessed: health and care for March 2027 premiums,
# employment insurance for April 2027 work.
echo "{$kihon,$syain}" | "$cli" --base "$base" period import --year 2027 --period 4 || fail "import 2027"
"$cli" --base "$base" rates --year 2027 --period 4 --pref 13 >"$base/next.json" || fail "rates 2027"
check "$base/next.json" "d['unpublished']" "['KenRitu', 'KaiRitu', 'KoyRitu']"

# The pension cap follows the premium month: 650,000 to August 2027, 680,000 from September.
premium() { "$cli" premium --grade 40 --ken 4.925 --kai "$1" --nen 9.15 --sien 0.115 --year 2027 --month "$2" >"$base/p.json" || fail "premium"; }
premium 0.81 8; check "$base/p.json" "(d['NenHyojun'], d['KoseiRyo'])" "(650000, 59475)"
premium 0.81 9; check "$base/p.json" "(d['NenHyojun'], d['KoseiRyo'])" "(680000, 62220)"
premium 0 9;    check "$base/p.json" "(d['KaigoRyo'], d['SienRyo'])" "(0, 955)"

# A bonus without a salary the month before (June's run pays the others, not the newcomer): the
# law's figure is proposed, not taken.
echo "{$kihon,$syain}" | "$cli" --base "$base" period import --year 2026 --period 6 || fail "import June"
bonus='{"Head":{"SikyuM":[7,0,0],"SikyuD":[10,0,0]},"Kihon":{"Syamei":"支援金商事","KoyRitu":0.5},
 "Syain":[{"slot":1,"Simei":"新人","UniqueKey":"n1","Keitai":1,"Sinzoku":1}],
 "Sikyu":[{"slot":1,"Kihonkyu":769300}]}'
echo "$bonus" | "$cli" --base "$base" period import --year 2026 --period 13 || fail "import bonus"
"$cli" --base "$base" calc --year 2026 --period 13 >"$base/bonus.json" || fail "calc bonus"
monthly=$("$cli" tax salary $((769300 / 6)) --deps 1 --year 2026) || fail "tax"
monthly=$(echo "$monthly" | tr -dc '0-9')
check "$base/bonus.json" "[(e['slot'], e['exception'], e['Proposed']) for e in d['TaxExceptions']]" "[(1, 1, $((monthly * 6)))]"
check "$base/bonus.json" "K[1]['Syotoku']" 0
"$cli" --base "$base" calc --year 2026 --period 13 --accept-proposed >"$base/accepted.json" || fail "accept"
check "$base/accepted.json" "(K[1]['Syotoku'], K[1]['KoujoTotal'], K[1]['Manual'][7])" "($((monthly * 6)), $((monthly * 6)), True)"

# A table missing from the year's folder stops the calculation and names the file.
prog="$base/prog"
mkdir -p "$prog"
cp "$cli" "$prog/" && cp -r "$(dirname "$cli")/tables" "$prog/" || fail "copy program"
rm "$prog/tables/2026/税額表(給与).dat"
"$prog/$(basename "$cli")" --base "$base" calc --year 2026 --period 5 >/dev/null 2>"$base/err.txt"
[ $? -eq 1 ] || fail "calc with a missing table did not fail"
grep -q '税額表(給与).dat' "$base/err.txt" || fail "the missing table is not named: $(cat "$base/err.txt")"
# Without the statutory rates file neither the rates nor the dated pension cap are known:
# rates and premium stop and name the file.
rm "$prog/tables/法定料率.csv"
"$prog/$(basename "$cli")" --base "$base" rates --year 2026 --period 5 >/dev/null 2>"$base/err.txt"
[ $? -eq 1 ] && grep -q '法定料率.csv' "$base/err.txt" || fail "rates without the rates file: $(cat "$base/err.txt")"
"$prog/$(basename "$cli")" premium --grade 40 --ken 4.925 --kai 0.81 --nen 9.15 --year 2027 --month 9 >/dev/null 2>"$base/err.txt"
[ $? -eq 1 ] && grep -q '法定料率.csv' "$base/err.txt" || fail "premium without the rates file: $(cat "$base/err.txt")"
echo ok
