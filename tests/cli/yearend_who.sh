#!/usr/bin/env bash
# Who is adjusted, end to end through yearend calc, slip and settle: a 災害者 is not; a December
# leaver paid the December salary is (settled in that run, though the winter bonus keeps him with
# his leaving date); someone who died is judged on the day of death; a mid-year leaver's figures
# are this employer's alone; the 寡婦 and 勤労学生 marks only with the income limits met;
# someone who vanished from the later runs without a leaving date is named and not settled; and,
# in a company paying the month after, someone who left in the year before is never adjusted.
set -u
cli=$1
base=${KEEP:-$(mktemp -d)}
[ -n "${KEEP:-}" ] || trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
val() { python3 -c "import json,sys; d=json.load(open('$1')); E={e['Slot']:e for e in d.get('Employees',[])}; print($2)"; }
check() { got=$(val "$1" "$2"); [ "$got" = "$3" ] || fail "$1: $2 = $got, expected $3"; }
run() { "$cli" --base "$b" "$@"; }
declare_() { # key json
    echo "$2" | run yearend declare --year 2026 --key "$1" --save >/dev/null || fail "declare $1"
}

# --- A company paying on the 25th of the month: the salary runs and a winter bonus on 28 December.
b=$base/a
mkdir -p "$b"
kihon='"Kihon":{"Syamei":"対象商事","Nissu":21,"Jikan":168,"Sikyubi":25,"SikyuKbn":0,"KoyRitu":0.55,
 "KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15}'
person() { # slot key name pay [extra]
    echo '{"slot":'$1',"Simei":"'$3'","UniqueKey":"'$2'","Keitai":1,"Chingin1":'$4',"Kenkou":true,
  "KenhoRyo":14775,"NenHoken":true,"KoseiRyo":27450,"Koyou":true,"Tanjobi":19800101'"${5:-}"'}'
}
make_run() { # k head
    local k=$1 left=
    [ "$k" -ge 7 ] && left=',"TaiYMD":"080630"'
    local list
    list="$(person 1 k1 災害　一郎 300000)"
    # The December leaver: paid the December salary; the bonus run keeps him with his date.
    [ "$k" -eq 14 ] && list="$list,$(person 2 k2 十二月　二郎 300000 ',"TaiYMD":"081225"')" ||
        list="$list,$(person 2 k2 十二月　二郎 300000)"
    list="$list,$(person 3 k3 死亡　三郎 300000 "$left")"
    list="$list,$(person 4 k4 中途　四郎 300000 "$left")"
    list="$list,$(person 5 k5 学生　五郎 300000)"
    list="$list,$(person 6 k6 寡婦　六子 100000)"
    list="$list,$(person 7 k7 寡婦　七子 100000)"
    # Vanished: in the runs to June, then no longer, and no leaving date.
    [ "$k" -le 6 ] && list="$list,$(person 8 k8 不明　八郎 200000)"
    echo "{${2:-}$kihon,\"Syain\":[$list]}" | run period import --year 2026 --period "$k" >/dev/null 2>&1 ||
        fail "import $k"
    run calc --year 2026 --period "$k" --save >/dev/null 2>&1 || fail "calc $k"
}
for k in 1 2 3 4 5 6 7 8 9 10 11 12; do make_run $k; done
make_run 14 '"Head":{"SikyuM":[0,12,0],"SikyuD":[0,28,0]},'
run period export --year 2026 --period 14 >"$b/b.json"
python3 - "$b/b.json" <<'EOF' || fail "bonus amounts"
import json, sys
d = json.load(open(sys.argv[1]))
for s in d['Sikyu']:
    if s['slot'] == 1:
        s['Kihonkyu'] = 500000
json.dump(d, open(sys.argv[1], 'w'), ensure_ascii=False)
EOF
run period import --year 2026 --period 14 <"$b/b.json" >/dev/null || fail "bonus import"
run calc --year 2026 --period 14 --save >/dev/null 2>&1 || fail "bonus calc"

declare_ k1 '{"Self":{"Disaster":true}}'
declare_ k2 '{}'
# Died on 30 June: ages on that day (15, 18, 69), not on 31 December (16, 19, 70).
declare_ k3 '{"Self":{"Deceased":true},"Relatives":[
 {"Name":"子","Birth":"2010-08-01","Income":0},{"Name":"子二","Birth":"2007-08-01","Income":0},
 {"Name":"父","Birth":"1956-08-01","Income":0}]}'
declare_ k4 '{"Previous":{"Pay":1000000,"Tax":30000,"Social":150000}}'
declare_ k5 '{"Self":{"Student":true}}'
declare_ k6 '{"Self":{"Widow":1}}'
declare_ k7 '{"Self":{"Widow":1},"OtherIncome":6000000}'

run yearend calc --year 2026 --json >"$b/c.json" || fail "yearend calc"
own() { # slot: this employer's pay of the year, from the runs
    python3 - "$b" "$1" "$cli" <<'EOF'
import json, subprocess, sys
b, slot, cli = sys.argv[1], int(sys.argv[2]), sys.argv[3]
total = 0
for k in list(range(1, 13)) + [14]:
    d = json.loads(subprocess.run([cli, '--base', b, 'period', 'export', '--year', '2026', '--period', str(k)],
                                  capture_output=True, check=True).stdout)
    total += sum(s['KazeiTotal'] for s in d['Sikyu'] if s['slot'] == slot)
print(total)
EOF
}
# 1. The 災害者: not adjusted, with the reason; the slip carries the tax withheld.
check "$b/c.json" "(E[1]['Eligible'], E[1]['Reason'])" \
    "(False, '災害減免法による徴収猶予または還付を受けたため年末調整の対象外です')"
run yearend slip --year 2026 --slot 1 --json >"$b/s1.json" || fail "slip 1"
check "$b/s1.json" "(d['Adjusted'], d['Tax'] == $(val "$b/c.json" "E[1]['TaxWithheld']"), '災害者' in d['Flags'])" \
    "(False, True, True)"
# 3. The December leaver is adjusted, and settled in the December salary's run.
check "$b/c.json" "(E[2]['Eligible'], E[2]['Reason'])" "(True, None)"
run yearend settle --year 2026 --period 14 >"$b/s.json" || fail "settle 14"
check "$b/s.json" "(E[1]['Settled'], E[1]['Reason'])" \
    "(False, '災害減免法による徴収猶予または還付を受けたため年末調整の対象外です')"
run yearend settle --year 2026 --period 12 --save >"$b/s.json" || fail "settle 12"
check "$b/s.json" "(E[2]['Settled'], E[2]['Difference'] == $(val "$b/c.json" "E[2]['Difference']"))" "(True, True)"
run yearend calc --year 2026 --json >"$b/c2.json" || fail "yearend calc 2"
check "$b/c2.json" "(E[2]['SettledIn'], E[2]['Stale'])" "(12, False)"
run yearend slip --year 2026 --slot 2 --json >"$b/s2.json" || fail "slip 2"
check "$b/s2.json" "(d['Adjusted'], d['Left'])" "(True, '2026-12-25')"
# 4. Died during the year: 年少, 一般, 一般 on the day of death.
check "$b/c.json" "(E[3]['Eligible'], E[3]['DependantDeduction'])" "(True, 760000)"
run yearend slip --year 2026 --slot 3 --json >"$b/s3.json" || fail "slip 3"
check "$b/s3.json" "[d['Dependants'][k] for k in ('Specific', 'Elderly', 'Other', 'Under16')]" \
    "[0, 0, 2, 1]"
# 6. The mid-year leaver: this employer's pay and tax alone, in the employee and in the totals.
pay4=$(own 4)
check "$b/c.json" "(E[4]['Eligible'], E[4]['Pay'])" "(False, $pay4)"
run yearend slip --year 2026 --slot 4 --json >"$b/s4.json" || fail "slip 4"
check "$b/c.json" "E[4]['TaxWithheld']" "$(val "$b/s4.json" "d['Tax']")"
check "$b/c.json" "d['Totals']['Pay'] == sum(e['Pay'] for e in d['Employees'])" "True"
check "$b/c.json" "d['Totals']['TaxWithheld'] == sum(e['TaxWithheld'] for e in d['Employees'])" "True"
# 5. The marks only when the deduction is granted: a student earning 3,600,000 and a widow with
# 6,000,000 of other income have none; a widow within the limit has hers.
for k in 5 6 7; do run yearend slip --year 2026 --slot $k --json >"$b/s$k.json" || fail "slip $k"; done
check "$b/s5.json" "'勤労学生' in d['Flags']" "False"
check "$b/s6.json" "'寡婦' in d['Flags']" "True"
check "$b/s7.json" "'寡婦' in d['Flags']" "False"
check "$b/c.json" "(E[5]['DependantDeduction'], E[6]['DependantDeduction'], E[7]['DependantDeduction'])" \
    "(0, 270000, 0)"
# 7. Missing from July's run on without a leaving date: named, and settled only once confirmed.
missing='7月分以降の給与に含まれていません（退職日が未入力）'
check "$b/c.json" "'$missing' in E[8]['Warnings']" "True"
run yearend settle --year 2026 --period 6 >"$b/s.json" || fail "settle 6"
check "$b/s.json" "(E[8]['Settled'], E[8]['Reason'])" "(False, '$missing')"
run yearend settle --year 2026 --period 6 --key k8 --confirm-employed >"$b/s.json" || fail "settle 6 confirmed"
check "$b/s.json" "E[8]['Settled']" "True"
run yearend calc --year 2026 | grep -q "$missing" || fail "the list does not name the missing employee"

# --- A company paying the month after: December 2025's salary is paid on 10 January 2026 to
# someone who left on 31 December 2025; the January run keeps him with that date.
b=$base/b
mkdir -p "$b"
kihon='"Kihon":{"Syamei":"翌月商事","Nissu":21,"Jikan":168,"Sikyubi":10,"SikyuKbn":1,"KoyRitu":0.55,
 "KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15}'
make_next() { # year k extra-for-k1
    echo "{$kihon,\"Syain\":[$(person 1 k1 前年　一郎 300000 "$3"),$(person 2 k2 在職　二郎 250000)]}" |
        run period import --year "$1" --period "$2" >/dev/null || fail "import $1/$2"
    run calc --year "$1" --period "$2" --save >/dev/null 2>&1 || fail "calc $1/$2"
}
make_next 2025 12 ""
make_next 2026 1 ',"TaiYMD":"071231"'
run yearend calc --year 2026 --json >"$b/c.json" 2>/dev/null || fail "yearend calc (b)"
check "$b/c.json" "(E[1]['Eligible'], E[1]['Reason'])" "(False, '前年以前に退職したため年末調整の対象外です')"
withheld=$(val "$b/c.json" "E[1]['TaxWithheld']")
[ "$withheld" -gt 0 ] || fail "no tax withheld in the January payment: $withheld"
run yearend slip --year 2026 --slot 1 --json >"$b/s1.json" 2>/dev/null || fail "slip (b)"
check "$b/s1.json" "(d['Adjusted'], d['Tax'])" "(False, $withheld)"
echo "yearend_who: ok"
