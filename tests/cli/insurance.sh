#!/usr/bin/env bash
# A year of a 30-employee company through the standard remuneration commands: the office data,
# the 定時決定 of April to June, a 月額変更 from a raise in April, applying both, the September
# premiums in calc, the bonus report with the pension cap per month, and the pension office's file.
set -u
cli=$1
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { "$cli" --base "$base" "$@"; }
here=$(cd "$(dirname "$0")" && pwd)
grades="$here/../../data/tables/2020/kenpo_grades.csv"

# Premiums of a grade with the company's rates (as the employee editor sets them).
prem() { "$cli" premium --grade "$1" --ken 4.955 --kai 0.81 --nen 9.15 --year 2026 --month "$2"; }
declare -A KENHO KOSEI
for g in $(seq 10 35); do
    p=$(prem "$g" 1)
    KENHO[$g]=$(echo "$p" | python3 -c 'import json,sys; print(json.load(sys.stdin)["KenhoRyo"])')
    KOSEI[$g]=$(echo "$p" | python3 -c 'import json,sys; print(json.load(sys.stdin)["KoseiRyo"])')
done
kenho=$(for g in "${!KENHO[@]}"; do printf '"%s":%s,' "$g" "${KENHO[$g]}"; done)
kosei=$(for g in "${!KOSEI[@]}"; do printf '"%s":%s,' "$g" "${KOSEI[$g]}"; done)

# Periods 1..12: employee i earns 180,000 + 10,000 i a month at the grade of that pay.
# Employee 5 is raised to 300,000 from April; employee 7 is absent 15 days in April (pay cut);
# employee 9 is paid by the hour (16, 15 and 14 days in April to June); employee 30 leaves on
# 30 June; the even employees work 20 hours' overtime a month in April to June.
cat >"$base/gen.py" <<EOF
import json, csv, sys
k = int(sys.argv[1])
kenho = {int(a): b for a, b in {${kenho%,}}.items()}
kosei = {int(a): b for a, b in {${kosei%,}}.items()}
bands = [(int(r['kenpo_grade']), int(r['remuneration_ijou']), int(r['remuneration_miman'] or 10**9))
         for r in csv.DictReader(open('$grades'))]
grade = lambda pay: next(g for g, lo, hi in bands if lo <= pay < hi)
syain, kintai = [], []
for i in range(1, 31):
    if i == 30 and k > 7:
        continue
    pay = 180000 + 10000 * i
    g = grade(pay)
    if i == 5 and k >= 4:
        pay = 300000
    s = {"slot": i, "Simei": "社員　%02d" % i, "UniqueKey": "260101_0900%02d" % i, "Keitai": 1,
         "Chingin1": pay, "Chingin2": 1500, "Kekkin": 10000, "Kenkou": True, "NenHoken": True,
         "Koyou": True, "KenhoTokyu": g, "KenhoRyo": kenho[g], "KoseiRyo": kosei[g], "Tanjobi": 19800401}
    if i == 9:
        s.update({"Keitai": 3, "Chingin1": 1500})
    if i == 30 and k >= 6:
        s["TaiYMD"] = "080630"
    syain.append(s)
    t = {"slot": i, "SyukkinNissu": 21, "JitudoJikan": 168}
    if i == 9:
        days = {4: 16, 5: 15, 6: 14}.get(k, 20)
        t.update({"SyukkinNissu": days, "JitudoJikan": days * 6 + 70})
    if i == 7 and k == 4:
        t["KekkinNissu"] = 15
    if i % 2 == 0 and 4 <= k <= 6:
        t["ZangyoJikan"] = 20
    kintai.append(t)
print(json.dumps({"Kihon": {"Syamei": "テスト商事", "Nissu": 21, "Jikan": 168, "KoyRitu": 0.5,
                            "KenRitu": 4.955, "KaiRitu": 0.81, "NenRitu": 9.15},
                  "Syain": syain, "Kintai": kintai}, ensure_ascii=False))
EOF
for k in $(seq 1 12); do
    python3 "$base/gen.py" $k | run period import --year 2026 --period $k || fail "import $k"
    run calc --year 2026 --period $k --save >/dev/null || fail "calc $k"
done

# The office and three employees' particulars; a bad value is refused and nothing is saved.
office='{"Office":{"Pref":"13","District":"01","Symbol":"アイウ","Number":"12345","Specified":false,
  "Zip":"106-0041","Address":"東京都港区麻布台１－１","Name":"テスト商事株式会社","Owner":"代表 太郎",
  "Tel":"03-1234-5678"},
 "Employees":[{"Slot":1,"Kana":"シャイン　イチ","Hired":"2020-04-01","InsuredNo":"1","PensionNo":"1234-567890"},
  {"Slot":9,"Kana":"ｼｬｲﾝ ｷｭｳ","ShortTime":true},
  {"Slot":12,"Kana":"シャイン　ジュウニ","Hired":"2026-06-01"}]}'
echo '{"Office":{"Pref":"48"}}' | run insurance settings --save 2>"$base/err"; rc=$?
[ $rc -eq 2 ] && grep -q "Office.Pref" "$base/err" || fail "a prefecture code 48 accepted ($rc)"
# A misspelt key or a number beyond its field is refused naming it, nothing saved.
for bad in '{"Office":{"Adress":"東京都"}}=Office.Adress: unknown key' \
           '{"Offices":{}}=Offices: unknown key' \
           '{"Employees":[{"Slot":1,"Kanna":"ア"}]}=Employees\[0\].Kanna: unknown key' \
           '{"Office":{"Closing":4294967297}}=Office.Closing' \
           '{"Employees":[{"Slot":4294967297,"Kana":"ア"}]}=Employees\[0\].Slot'; do
    echo "${bad%%=*}" | run insurance settings --save >/dev/null 2>"$base/err"; rc=$?
    [ $rc -eq 2 ] && grep -q "${bad#*=}" "$base/err" || fail "${bad%%=*}: $rc $(cat "$base/err")"
done
run insurance settings | python3 -c 'import json,sys; d=json.load(sys.stdin); assert d["Office"]["Closing"] is None and d["Office"]["Address"] is None, d' ||
    fail "a refused input saved something"
echo "$office" | run insurance settings --save >/dev/null || fail "settings --save"
run insurance settings >"$base/settings.json" || fail "settings"
check() { # json-file python-expression expected
    got=$(python3 -c "import json,sys; d=json.load(open('$1')); print(($2))")
    [ "$got" = "$3" ] || fail "$1: $2 = $got, expected $3"
}
check "$base/settings.json" "d['Office']['Symbol'], d['Office']['Specified']" "('アイウ', False)"
check "$base/settings.json" "[e['Kana'] for e in d['Employees'] if e['Slot'] == 9][0]" "シャイン　キュウ"
# Merging: an absent key keeps its value, null clears it.
echo '{"Employees":[{"Slot":1,"PensionNo":null}]}' | run insurance settings --save >/dev/null || fail "merge"
run insurance settings >"$base/settings.json"
check "$base/settings.json" "[(e['Kana'], e['PensionNo'], e['InsuredNo']) for e in d['Employees'] if e['Slot'] == 1][0]" \
    "('シャイン\u3000イチ', None, '1')"

# 定時決定.
run insurance santei --year 2026 --json >"$base/santei.json" || fail "santei"
s="$base/santei.json"
E="{e['Slot']: e for e in d['Employees']}"
check "$s" "len(d['Employees'])" 30   # those excluded are listed with the reason
check "$s" "$E[1]['Months'][0]['Month'], $E[1]['Months'][0]['Days'], $E[1]['Excluded']" "('2026-04', 30, None)"
check "$s" "$E[1]['Average'], $E[1]['HealthGrade'], $E[1]['PreviousHealthGrade']" "(190000, 16, 16)"
# Employee 2: 200,000 + 20 h x 1,500 x 1.25 = 237,500 (overtime at the company's premium) in April to June.
check "$s" "$E[2]['HealthGrade'] > $E[2]['PreviousHealthGrade']" True
check "$s" "$E[5]['Excluded']" "7月〜9月の月額変更で改定（2026-07から）"
check "$s" "[m['Counted'] for m in $E[7]['Months']]" "[False, True, True]"
check "$s" "[m['Counted'] for m in $E[9]['Months']], $E[9]['DayThreshold']" "([True, True, False], 15)"
check "$s" "$E[12]['Excluded']" "6月1日以降に資格取得"
check "$s" "$E[30]['Excluded']" "6月30日以前に退職"

# The lists as files: CSV (CP932, CR LF), workbook, PDF.
run insurance santei --year 2026 --csv "$base/santei.csv" --xlsx "$base/santei.xlsx" --pdf "$base/santei.pdf" \
    >/dev/null || fail "santei list files"
[ "$(head -1 "$base/santei.csv" | iconv -f CP932 -t UTF-8)" = $'No,氏名,4月,5月,6月,平均額,健保等級,厚年等級,標準報酬月額,備考\r' ] \
    || fail "list heading: $(head -1 "$base/santei.csv" | iconv -f CP932 -t UTF-8)"
[ "$(wc -l <"$base/santei.csv")" = 31 ] || fail "list lines"
iconv -f CP932 -t UTF-8 "$base/santei.csv" | grep -q '^30,社員　30,.*対象外: 6月30日以前に退職' || fail "list row 30"
head -c 4 "$base/santei.pdf" | grep -q '%PDF' || fail "no PDF"
unzip -l "$base/santei.xlsx" 2>/dev/null | grep -q "xl/worksheets/sheet1.xml" || fail "no workbook"
rm "$base/santei.csv"

# 月額変更: employee 5, 230,000 (grade 19) -> 300,000 (grade 22) paid from April.
run insurance getsuhen --year 2026 --json >"$base/getsuhen.json" || fail "getsuhen"
check "$base/getsuhen.json" "[(c['Slot'], c['ChangeMonth'], c['Revise'], c['Effective'], c['PreviousHealthGrade'], c['HealthGrade']) for c in d['Candidates']]" \
    "[(5, '2026-04', True, '2026-07', 19, 22)]"

# Applying: the list first, nothing saved; then saved.
run insurance apply --year 2026 --getsuhen 5 >"$base/plan.json" 2>/dev/null || fail "apply list"
check "$base/plan.json" "d['Applied'][0]['Periods'], d['Saved']" "(['2026年 期間8', '2026年 期間9', '2026年 期間10', '2026年 期間11', '2026年 期間12'], False)"
run period export --year 2026 --period 8 >"$base/p8.json"
check "$base/p8.json" "[e['KenhoTokyu'] for e in d['Syain'] if e['slot'] == 5][0]" 19
run insurance apply --year 2026 --getsuhen 5 --save >/dev/null || fail "apply getsuhen"
run period export --year 2026 --period 8 >"$base/p8.json"
check "$base/p8.json" "[e['KenhoTokyu'] for e in d['Syain'] if e['slot'] == 5][0]" 22
check "$base/p8.json" "[e['KenhoRyo'] for e in d['Koujo'] if e['slot'] == 5][0]" "${KENHO[22]}"
run period export --year 2026 --period 7 >"$base/p7.json"
check "$base/p7.json" "[e['KenhoTokyu'] for e in d['Syain'] if e['slot'] == 5][0]" 19
run log show | grep -q "標準報酬月額の改定を反映" || fail "no system log line"

# December is closed (flag 12 of the header's closed flags at offset 78): skipped and listed.
python3 -c "
f = open('$base/Data2/' + '令和08年給与･賞与.dat', 'r+b'); f.seek(78 + 11); f.write(b'\x01')"
run insurance apply --year 2026 --santei --save >"$base/applied.json" || fail "apply santei"
check "$base/applied.json" "len(d['Applied']), d['Saved']" "(27, True)"
check "$base/applied.json" "d['Applied'][0]['Periods']" "['2026年 期間10', '2026年 期間11']"
check "$base/applied.json" "len(d['Skipped']), d['Skipped'][0]['Period'], d['Skipped'][0]['Reason']" \
    "(27, '2026年 期間12', '締め済みの期間は変更できません。')"
run period export --year 2026 --period 12 >"$base/p12.json"
check "$base/p12.json" "[e['KenhoTokyu'] for e in d['Syain'] if e['slot'] == 2][0]" 17
# The September premiums (deducted in October's pay) follow the new grade; September's pay does not.
run calc --year 2026 --period 10 >"$base/p10.json" || fail "calc 10"
g2=$(python3 -c "import json; d=json.load(open('$s')); print({e['Slot']: e for e in d['Employees']}[2]['HealthGrade'])")
check "$base/p10.json" "[e['KenhoRyo'] for e in d['Koujo'] if e['slot'] == 2][0]" "$(prem "$g2" 9 | python3 -c 'import json,sys; print(json.load(sys.stdin)["KenhoRyo"])')"
run period export --year 2026 --period 9 >"$base/p9.json"
check "$base/p9.json" "[e['KenhoTokyu'] for e in d['Syain'] if e['slot'] == 2][0]" 17

# 賞与支払届: two bonuses in July; the pension cap of 1,500,000 is per month.
bonus() { # period day amount
    echo "{\"Head\":{\"SikyuM\":[7,0,7],\"SikyuD\":[10,0,20]},\"Kihon\":{\"KenRitu\":4.955,\"NenRitu\":9.15},
      \"Syain\":[{\"slot\":1,\"Simei\":\"社員　01\",\"UniqueKey\":\"260101_090001\",\"Keitai\":1,\"Kenkou\":true,\"NenHoken\":true,\"Tanjobi\":19800401}],
      \"Sikyu\":[{\"slot\":1,\"Kihonkyu\":$3}]}" | run period import --year 2026 --period $1 || fail "bonus $1"
    run calc --year 2026 --period $1 --save >/dev/null || fail "calc bonus $1"
}
bonus 13 10 1000500
bonus 15 20 1000000
run insurance bonus --year 2026 --period 15 --json >"$base/bonus.json" || fail "insurance bonus"
check "$base/bonus.json" "[(e['Slot'], e['Bonus'], e['HealthStandardBonus'], e['PensionStandardBonus']) for e in d['Employees']]" \
    "[(1, 1000000, 1000000, 500000)]"
# The bonus calculation takes the pension premium on the same 500,000 (x 9.15 %).
run period export --year 2026 --period 15 >"$base/p15.json"
check "$base/p15.json" "[e['KoseiRyo'] for e in d['Koujo'] if e['slot'] == 1][0]" 45750

# The pension office's file: CP932, CR LF, owner only; a text it cannot hold refuses it whole.
umask 022
run insurance egov --year 2026 --bonus 15 --out "$base" >/dev/null || fail "egov bonus"
[ "$(stat -c %a "$base/SHFD0006.CSV")" = 600 ] || fail "file mode $(stat -c %a "$base/SHFD0006.CSV")"
head -c 27 "$base/SHFD0006.CSV" | iconv -f CP932 -t UTF-8 | grep -q '^13,01,ｱｲｳ,001,' || fail "FD line"
[ "$(grep -c $'\r$' "$base/SHFD0006.CSV")" = 6 ] || fail "CR LF lines"
iconv -f CP932 -t UTF-8 "$base/SHFD0006.CSV" | grep -q '^2265700,13,01,ｱｲｳ,1,ｼｬｲﾝ ｲﾁ,社員　01,5,550401,9,080720,1000000,0,1000000,,,,,,10,' \
    || fail "bonus record: $(iconv -f CP932 -t UTF-8 "$base/SHFD0006.CSV" | tail -1)"
# Outputs never write through a link planted at their name, and a file they replace becomes the
# owner's alone (the e-Gov file carries 個人番号).
echo precious >"$base/victim"
for args in "egov --year 2026 --bonus 15 --out" "santei --year 2026 --csv" "bonus --year 2026 --period 15 --csv"; do
    ln -sf "$base/victim" "$base/link.csv"
    run insurance $args "$base/link.csv" >/dev/null 2>"$base/err" && fail "insurance $args wrote through a link"
    grep -q 'シンボリックリンク' "$base/err" || fail "insurance $args: $(cat "$base/err")"
    [ "$(cat "$base/victim")" = precious ] && [ -L "$base/link.csv" ] || fail "insurance $args changed the link"
    rm "$base/link.csv"; echo old >"$base/link.csv"; chmod 644 "$base/link.csv"
    run insurance $args "$base/link.csv" >/dev/null || fail "insurance $args over a file"
    [ "$(stat -c %a "$base/link.csv")" = 600 ] || fail "insurance $args kept mode $(stat -c %a "$base/link.csv")"
    rm "$base/link.csv"
done
ls "$base" | grep -q '\.tmp$' && fail "an output left a temporary file: $(ls "$base")"
run insurance egov --year 2026 --santei --out "$base/santei.csv" 2>"$base/err"; rc=$?
# (employee 2 has neither: the 被保険者整理番号 comes first in the record)
[ $rc -eq 1 ] && grep -q "「社員　02」の被保険者整理番号：入力されていません。" "$base/err" && [ ! -e "$base/santei.csv" ] \
    || fail "santei file without everyone's insured number written ($rc: $(cat "$base/err"))"

# Bad arguments.
run insurance santei >/dev/null 2>&1; [ $? -eq 2 ] || fail "santei without --year"
run insurance apply --year 2026 --getsuhen 3 >/dev/null 2>&1; [ $? -eq 2 ] || fail "apply of no 月額変更"
run insurance apply --year 2026 --santei --getsuhen 5 >/dev/null 2>&1; [ $? -eq 2 ] || fail "both kinds"
echo ok
