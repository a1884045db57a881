#!/usr/bin/env bash
# A year of a 30-employee company (a 特定適用事業所 in Tokyo, the 2026 statutory rates) through the
# standard remuneration: April to June saved with varied pay, the 定時決定 checked against the grade
# table by hand, a 月額変更 from July applied, the 定時決定 applied, and the premiums of September
# (deducted in October's pay) checked against the new grades.
set -u
cli=$1
base=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { "$cli" --base "$base" "$@"; }
here=$(cd "$(dirname "$0")" && pwd)
grades="$here/../../data/tables/2020/kenpo_grades.csv"

# The company's rates are the statutory employee shares of 2026 in Tokyo: health 9.85 / 2, care
# 1.62 / 2, pension 18.3 / 2, the child-support levy 0.23 / 2.
rates="--ken 4.925 --kai 0.81 --nen 9.15 --sien 0.115"

# Who is who (pay is the monthly fixed pay unless said):
#   1      680,000, born 1975 (care insurance), grade 36 all year
#   2..24  150,000 + 12,000 i; the even ones work 20 hours' overtime (1,600 an hour) in April
#          to June only; 7 is absent 15 days in April (8,000 a day deducted)
#   25     joins on 1 June
#   26     leaves on 30 June (paid for June, marked as left in July's run)
#   27     short-time worker (11-day rule), 1,200 an hour x 5 hours, 16 / 12 / 10 days in April-June
#   28     part-timer by the hour (not short-time), 1,300 x 6 hours, 16 / 15 / 14 days
#   29     raised from 250,000 to 320,000 with April's pay: 月額変更 from July
#   30     raised from 300,000 to 310,000 with May's pay: one grade only, no 月額変更
# The grade each month starts from is the grade of the fixed pay before the year's changes.
cat >"$base/gen.py" <<EOF
import csv, json, subprocess, sys
k = int(sys.argv[1])
bands = [(int(r['kenpo_grade']), int(r['remuneration_ijou']), int(r['remuneration_miman'] or 10**9))
         for r in csv.DictReader(open('$grades'))]
grade = lambda pay: next(g for g, lo, hi in bands if lo <= pay < hi)
cache = {}
def premiums(g, care):
    if (g, care) not in cache:
        out = subprocess.run(['$cli', 'premium', '--grade', str(g), '--ken', '4.925',
                              '--kai', '0.81' if care else '0', '--nen', '9.15', '--sien', '0.115',
                              '--year', '2026', '--month', str(max(k - 1, 1))],
                             capture_output=True, text=True, check=True).stdout
        cache[(g, care)] = json.loads(out)
    return cache[(g, care)]
syain, kintai = [], []
for i in range(1, 31):
    if i == 25 and k < 6 or i == 26 and k > 7:
        continue
    s = {"slot": i, "Simei": "社員　%02d" % i, "UniqueKey": "260101_0900%02d" % i, "Keitai": 1,
         "Chingin2": 1600, "Kekkin": 8000, "Kenkou": True, "NenHoken": True, "Koyou": True,
         "Tanjobi": 19900401}
    t = {"slot": i, "SyukkinNissu": 21, "JitudoJikan": 168}
    if i == 1:
        pay = base = 680000
        s.update({"Tanjobi": 19750501, "Kaigo": True})
    elif i <= 24:
        pay = base = 150000 + 12000 * i
        if i % 2 == 0 and 4 <= k <= 6:
            t["ZangyoJikan"] = 20
        if i == 7 and k == 4:
            t["KekkinNissu"] = 15
    elif i in (25, 26):
        pay = base = 200000
    elif i in (27, 28):
        rate, hours = (1200, 5) if i == 27 else (1300, 6)
        days = {27: {4: 16, 5: 12, 6: 10}, 28: {4: 16, 5: 15, 6: 14}}[i].get(k, 18 if i == 27 else 20)
        s.update({"Keitai": 3, "Chingin2": 0})
        pay = rate
        base = rate * hours * (18 if i == 27 else 20)
        t.update({"SyukkinNissu": days, "JitudoJikan": days * hours})
    elif i == 29:
        base, pay = 250000, (320000 if k >= 4 else 250000)
    else:
        base, pay = 300000, (310000 if k >= 5 else 300000)
    if i == 26 and k == 7:
        s["TaiYMD"] = "080630"  # marked as left once June's pay is paid
    g = grade(base)
    p = premiums(g, s.get("Kaigo", False))
    s.update({"Chingin1": pay, "KenhoTokyu": g, "KenhoRyo": p["KenhoRyo"], "KoseiRyo": p["KoseiRyo"],
              "SienRyo": p["SienRyo"]})
    if s.get("Kaigo"):
        s["KaigoRyo"] = p["KaigoRyo"]
    syain.append(s)
    kintai.append(t)
print(json.dumps({"Kihon": {"Syamei": "通年商事", "Nissu": 21, "Jikan": 168, "Jigyo": True, "KoyRitu": 0.5,
                            "KenRitu": 4.925, "KaiRitu": 0.81, "NenRitu": 9.15, "SienRitu": 0.115},
                  "Syain": syain, "Kintai": kintai}, ensure_ascii=False))
EOF
for k in $(seq 1 12); do
    python3 "$base/gen.py" $k | run period import --year 2026 --period $k || fail "import $k"
    run calc --year 2026 --period $k --save >/dev/null 2>&1 || fail "calc $k"
done

# The office is a 特定適用事業所; 27 is a short-time worker; 25 joined on 1 June.
echo '{"Office":{"Pref":"13","District":"01","Symbol":"ﾂｳﾈﾝ","Number":"54321","Specified":true},
 "Employees":[{"Slot":27,"ShortTime":true},{"Slot":25,"Hired":"2026-06-01"}]}' |
    run insurance settings --save >/dev/null || fail "settings"

check() { # json-file python-expression expected
    got=$(python3 -c "import json,sys; d=json.load(open('$1')); print(($2))")
    [ "$got" = "$3" ] || fail "$1: $2 = $got, expected $3"
}

# ---- 定時決定 ----
run insurance santei --year 2026 --json >"$base/santei.json" || fail "santei"
s="$base/santei.json"
E="{e['Slot']: e for e in d['Employees']}"
row() { echo "$E[$1]['Average'], $E[$1]['PreviousHealthGrade'], $E[$1]['HealthGrade'], $E[$1]['PensionGrade'], $E[$1]['HealthStandard'], $E[$1]['PensionStandard']"; }
check "$s" "len(d['Employees'])" 30
# 1: 680,000 x 3 / 3 = 680,000; health row 36 (665,000 <= x < 695,000), 680,000; the pension
# table ends at its grade 32 (650,000) until 2027-08.
check "$s" "$(row 1)" "(680000, 36, 36, 32, 680000, 650000)"
# 2: 174,000 + 20 h x 1,600 = 206,000 each month; row 17 (195,000 <= x < 210,000), 200,000,
# pension grade 14; before, 174,000: row 14 (165,000 <= x < 175,000).
check "$s" "[m['Pay'] for m in $E[2]['Months']]" "[206000, 206000, 206000]"
check "$s" "$(row 2)" "(206000, 14, 17, 14, 200000, 200000)"
# 3: 186,000 with no overtime: row 16 (185,000 <= x < 195,000), 190,000; no change.
check "$s" "$(row 3)" "(186000, 16, 16, 13, 190000, 190000)"
# 7: 234,000; April 30 - 15 absent days = 15 < 17 is left out (234,000 - 120,000 = 114,000 not
# counted); (234,000 + 234,000) / 2 = 234,000: row 19 (230,000 <= x < 250,000), 240,000.
check "$s" "[(m['Pay'], m['Days'], m['Counted']) for m in $E[7]['Months']]" \
    "[(114000, 15, False), (234000, 31, True), (234000, 30, True)]"
check "$s" "$(row 7)" "(234000, 19, 19, 16, 240000, 240000)"
# 24: 438,000 + 32,000 = 470,000: row 29 (455,000 <= x < 485,000), 470,000; before row 28
# (425,000 <= 438,000 < 455,000): one grade up, taken as the 定時決定 takes any grade.
check "$s" "$(row 24)" "(470000, 28, 29, 26, 470000, 470000)"
# 27, short-time at a 特定適用事業所: 11 days count. April 16 x 5 x 1,200 = 96,000, May 12 x 5 x
# 1,200 = 72,000, June 10 days < 11 left out; (96,000 + 72,000) / 2 = 84,000: row 4
# (83,000 <= x < 93,000), 88,000, pension grade 1; before 18 x 5 x 1,200 = 108,000, row 7.
check "$s" "[(m['Pay'], m['Days'], m['Counted']) for m in $E[27]['Months']]" \
    "[(96000, 16, True), (72000, 12, True), (60000, 10, False)]"
check "$s" "$(row 27), $E[27]['DayThreshold']" "(84000, 7, 4, 1, 88000, 88000, 11)"
# 28, by the hour and no month with 17 days: the 15-day rule. 16 x 6 x 1,300 = 124,800 and
# 15 x 6 x 1,300 = 117,000 count, June's 14 days do not; 241,800 / 2 = 120,900: row 8
# (114,000 <= x < 122,000), 118,000, pension grade 5; before 20 x 6 x 1,300 = 156,000, row 13.
check "$s" "[m['Counted'] for m in $E[28]['Months']], $E[28]['DayThreshold']" "([True, True, False], 15)"
check "$s" "$(row 28)" "(120900, 13, 8, 5, 118000, 118000)"
# 30: (300,000 + 310,000 + 310,000) / 3 = 306,666 (fractions dropped): row 22
# (290,000 <= x < 310,000), 300,000 — as before.
check "$s" "$(row 30)" "(306666, 22, 22, 19, 300000, 300000)"
# Excluded, with the reason.
check "$s" "$E[25]['Excluded']" "6月1日以降に資格取得"
check "$s" "$E[26]['Excluded'], [m['Pay'] for m in $E[26]['Months']]" "('6月30日以前に退職', [200000, 200000, 200000])"
check "$s" "$E[29]['Excluded']" "7月〜9月の月額変更で改定（2026-07から）"
check "$s" "sum(1 for e in d['Employees'] if e['Excluded'])" 3

# ---- 月額変更 ----
# 29: 320,000 x 3 / 3 = 320,000, row 23 (310,000 <= x < 330,000) against row 20 (250,000): three
# grades, revised from the fourth month, July. 30: 310,000 is row 23 against 22, one grade: listed,
# not revised.
run insurance getsuhen --year 2026 --json >"$base/getsuhen.json" || fail "getsuhen"
G="{c['Slot']: c for c in d['Candidates']}"
check "$base/getsuhen.json" "$G[29]['ChangeMonth'], $G[29]['Average'], $G[29]['PreviousHealthGrade'], $G[29]['HealthGrade'], $G[29]['Revise'], $G[29]['Effective']" \
    "('2026-04', 320000, 20, 23, True, '2026-07')"
check "$base/getsuhen.json" "$G[30]['ChangeMonth'], $G[30]['HealthGrade'], $G[30]['Revise']" "('2026-05', 23, False)"
run insurance apply --year 2026 --getsuhen 29 --save >"$base/getsuhen_applied.json" || fail "apply getsuhen"
# July's premiums are deducted from August's pay on.
check "$base/getsuhen_applied.json" "d['Applied'][0]['Periods'][0], d['Saved']" "('2026年 期間8', True)"

# ---- applying the 定時決定 ----
run insurance apply --year 2026 --santei >"$base/plan.json" 2>/dev/null || fail "apply list"
check "$base/plan.json" "len(d['Applied']), len(d['Skipped']), d['Saved']" "(27, 0, False)"
run insurance apply --year 2026 --santei --save >"$base/applied.json" || fail "apply santei"
check "$base/applied.json" "d['Saved'], sorted({tuple(a['Periods']) for a in d['Applied']})" \
    "(True, [('2026年 期間10', '2026年 期間11', '2026年 期間12')])"
run log show | grep -q "標準報酬月額の改定を反映" || fail "no system log line"

# ---- September's premiums, deducted in October's pay ----
run calc --year 2026 --period 10 --save >/dev/null 2>&1 || fail "calc 10"
run period export --year 2026 --period 10 >"$base/p10.json" || fail "export 10"
run period export --year 2026 --period 9 >"$base/p9.json" || fail "export 9"
prem() { echo "[(e['KenhoRyo'], e['KaigoRyo'], e['KoseiRyo'], e['SienRyo']) for e in d['Koujo'] if e['slot'] == $1][0]"; }
grade() { echo "[e['KenhoTokyu'] for e in d['Syain'] if e['slot'] == $1][0]"; }
# Each share is the standard amount times the rate, 50 sen or less dropped and more rounded up;
# the care and levy shares are what they add to the rounded sum before them.
# 1, 680,000 / pension 650,000: health 680,000 x 4.925 % = 33,490; + care 5.735 % = 38,998, care
# 5,508; pension 650,000 x 9.15 % = 59,475; + levy 5.85 % = 39,780, levy 782.
check "$base/p10.json" "$(grade 1), $(prem 1)" "(36, (33490, 5508, 59475, 782))"
# 2, 200,000: health 9,850; pension 18,300; health + levy 5.04 % = 10,080, levy 230.
check "$base/p10.json" "$(grade 2), $(prem 2)" "(17, (9850, 0, 18300, 230))"
check "$base/p9.json" "$(grade 2)" 14
# 24, 470,000: health 23,147.5 -> 23,147; pension 43,005; 5.04 % = 23,688, levy 541.
check "$base/p10.json" "$(grade 24), $(prem 24)" "(29, (23147, 0, 43005, 541))"
# 27, 88,000: health 4,334; pension 8,052; 5.04 % = 4,435.2 -> 4,435, levy 101.
check "$base/p10.json" "$(grade 27), $(prem 27)" "(4, (4334, 0, 8052, 101))"
# 28, 118,000: health 5,811.5 -> 5,811; pension 10,797; 5.04 % = 5,947.2 -> 5,947, levy 136.
check "$base/p10.json" "$(grade 28), $(prem 28)" "(8, (5811, 0, 10797, 136))"
# 29, from the 月額変更: 320,000: health 15,760; pension 29,280; 5.04 % = 16,128, levy 368.
check "$base/p10.json" "$(grade 29), $(prem 29)" "(23, (15760, 0, 29280, 368))"
# 25 joined in June: not determined, its grade as entered (200,000, row 17).
check "$base/p10.json" "$(grade 25)" 17

# The figures for the record.
python3 - "$s" "$base/p10.json" "$base/getsuhen.json" <<'EOF' >"${INSURANCE_YEAR_TABLE:-/dev/null}"
import json, sys
s = {e['Slot']: e for e in json.load(open(sys.argv[1]))['Employees']}
p = json.load(open(sys.argv[2]))
g = {c['Slot']: c for c in json.load(open(sys.argv[3]))['Candidates']}
k = {e['slot']: e for e in p['Koujo']}
m = {e['slot']: e for e in p['Syain']}
print('| slot | average | grade before -> after | September: health, care, pension, levy | note |')
print('|---|---|---|---|---|')
for i in sorted(s):
    e = s[i]
    note = e['Excluded'] or ''
    before, after = e['PreviousHealthGrade'], e['HealthGrade']
    if i in g and g[i]['Revise']:
        note += ' (月額変更 %s: %d -> %d)' % (g[i]['Effective'], g[i]['PreviousHealthGrade'], g[i]['HealthGrade'])
        after = g[i]['HealthGrade']
    q = k.get(i)
    prem = '%d, %d, %d, %d' % (q['KenhoRyo'], q['KaigoRyo'], q['KoseiRyo'], q['SienRyo']) if q else ''
    print('| %d | %s | %s -> %s (now %s) | %s | %s |' % (i, e['Average'], before, after,
          m[i]['KenhoTokyu'] if i in m else '-', prem, note))
EOF
echo ok
