#!/usr/bin/env bash
# The people on the slips end to end: a parent living abroad aged 67 is not deducted without a
# reason (a warning names him) and is, with 400,000 remitted, 区分 04 on the slip; a 特定親族 is
# counted 特親 and named on the PDF; the previous employer in 摘要; 12 dependants beyond the
# boxes all on the municipal copy with their numbers, 摘要 continued on a continuation form;
# one 個人番号 per person (a declaration differing from the employee record is named and the
# municipal copy refused); the payer's 法人番号 typed in the company information printed.
set -u
cli=$1
base=${KEEP:-$(mktemp -d)}
[ -n "${KEEP:-}" ] || trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { "$cli" --base "$base/data" "$@"; }
val() { python3 -c "import json,sys; d=json.load(open('$1')); E={e['Slot']:e for e in d.get('Employees',[])}; print($2)"; }
check() { got=$(val "$1" "$2"); [ "$got" = "$3" ] || fail "$1: $2 = $got, expected $3"; }
command -v pdftotext >/dev/null || { echo "pdftotext is not installed"; exit 77; }
mynumber() { python3 -c "
b='$1'; d=[int(c) for c in b][::-1]
t=sum(x*((n+1) if n<=6 else (n-5)) for n,x in enumerate(d,1)); r=t%11
print(b+str(0 if r<=1 else 11-r))"; }

kihon='"Kihon":{"Syamei":"国外商事","Nissu":21,"Jikan":168,"Sikyubi":25,"SikyuKbn":0,"KoyRitu":0.55,
 "KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15,"HouNo":7000012050002}'
syain='"Syain":[
 {"slot":1,"Simei":"海外　太郎","UniqueKey":"k1","Keitai":1,"Chingin1":400000,"Kenkou":true,
  "KenhoRyo":19700,"NenHoken":true,"KoseiRyo":36600,"Koyou":true,"Tanjobi":19800101,"MyNo":123456789018},
 {"slot":2,"Simei":"大家　族","UniqueKey":"k2","Keitai":1,"Chingin1":300000,"Kenkou":true,
  "KenhoRyo":14775,"NenHoken":true,"KoseiRyo":27450,"Koyou":true,"Tanjobi":19750101}]'
for k in 1 2 3 4 5 6 7 8 9 10 11 12; do
    echo "{$kihon,$syain}" | run period import --year 2026 --period $k >/dev/null 2>&1 || fail "import $k"
    run calc --year 2026 --period $k --save >/dev/null 2>&1 || fail "calc $k"
done
echo '{"Company":{"Address":"東京都港区1-1","Tel":"03-1111-2222","HouNo":"1234567890123"},
 "Municipalities":[{"Code":"131016","Name":"千代田区","Designation":"00012345"}],
 "Employees":[{"Slot":1,"Municipality":"131016"},{"Slot":2,"Municipality":"131016","Ordinary":"普C"}]}' |
    run yearend payees --year 2026 --save >/dev/null || fail "payees"

# A parent abroad aged 67 with no reason: not deducted, a warning naming him.
parent='{"Name":"海外　父","Birth":"1959-06-01","Nonresident":true'
student='{"Name":"海外　次郎","Kana":"カイガイ　ジロウ","Birth":"2006-05-01","Income":900000}'
echo "{\"Relatives\":[$parent},$student]}" | run yearend declare --year 2026 --slot 1 --save >/dev/null ||
    fail "declare without a reason"
run yearend calc --year 2026 --json >"$base/c.json" 2>/dev/null || fail "calc"
check "$base/c.json" "any('海外　父' in w and '扶養控除の対象外' in w for w in E[1]['Warnings'])" "True"
check "$base/c.json" "E[1]['SpecificRelative']" "610000"
run yearend slip --year 2026 --slot 1 --json >"$base/s.json" 2>/dev/null || fail "slip"
check "$base/s.json" "(d['Dependants']['Other'], d['Dependants']['Elderly'], d['Dependants']['SpecificRelative'])" "(0, 0, 1)"

# With 400,000 remitted: deducted, 区分 04.
echo "{\"Relatives\":[$parent,\"NonresidentReason\":\"Remittance\",\"Remittance\":400000},$student]}" |
    run yearend declare --year 2026 --slot 1 --save >/dev/null || fail "declare remittance"
run yearend calc --year 2026 --json >"$base/c2.json" 2>/dev/null || fail "calc 2"
check "$base/c2.json" "[w for w in E[1]['Warnings'] if '海外' in w]" "[]"
d1=$(val "$base/c.json" "E[1]['DeductionsTotal']")
d2=$(val "$base/c2.json" "E[1]['DeductionsTotal']")
[ $((d2 - d1)) -eq 380000 ] || fail "the parent abroad adds $((d2 - d1)), not 380,000"
run yearend slip --year 2026 --slot 1 --json >"$base/s2.json" 2>/dev/null || fail "slip 2"
check "$base/s2.json" "(d['Dependants']['Other'], d['Dependants']['SpecificRelative'])" "(1, 1)"
run yearend slips --year 2026 --csv "$base/slips.csv" >/dev/null 2>&1 || fail "slips csv"
python3 - "$base/slips.csv" <<'PY' || fail "the CSV's 区分 and 特定親族"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], encoding='cp932', newline='')))
r = rows[0]
assert r['控除対象扶養親族1の氏名'] == '海外　父' and r['控除対象扶養親族1の区分'] == '04', r
assert r['控除対象扶養親族2の氏名'] == '海外　次郎' and r['控除対象扶養親族2の特定親族'] == '○', r
assert r['控除対象扶養親族等の数（特親）'] == '1', r
PY
run report taxslip --year 2026 --slot 1 --pdf "$base/one.pdf" >/dev/null 2>&1 || fail "report taxslip"
pdftotext -layout "$base/one.pdf" "$base/one.txt"
for t in 特親 '海外 *次郎' 'カイガイ *ジロウ' 610,000 '海外 *父' ' 04 '; do
    grep -qE -- "$t" "$base/one.txt" || fail "'$t' is not on the slip"
done
# No 法人番号 on the employee's copy; the company information's on the municipal copy.
tr -d ' \n' <"$base/one.txt" | grep -q 7000012050002 && fail "the employee's copy shows the 法人番号"

# 12 dependants beyond the boxes, a previous employer and 普C: everything on the municipal copy.
rel=""
nos=""
for i in $(seq 1 16); do
    no=$(mynumber "$(printf '9100000%04d' "$i")")
    nos="$nos $no"
    rel="$rel${rel:+,}{\"Name\":\"扶養$i\",\"Birth\":\"1990-01-$(printf %02d "$i")\",\"MyNo\":\"$no\"}"
done
echo "{\"Previous\":{\"Pay\":1234567,\"Tax\":23400,\"Social\":187654,\"Name\":\"株式会社前の勤め先\",
 \"Address\":\"北海道札幌市中央区北一条西二丁目三番地\",\"Left\":\"2026-03-31\"},\"Relatives\":[$rel]}" |
    run yearend declare --year 2026 --slot 2 --save >/dev/null || fail "declare 16"
run yearend slip --year 2026 --slot 2 --json >"$base/s3.json" 2>/dev/null || fail "slip 16"
check "$base/s3.json" "d['Remarks'].startswith('前職分 支払金額1,234,567円 源泉徴収税額23,400円 社会保険料等187,654円 支払者 北海道札幌市中央区北一条西二丁目三番地 株式会社前の勤め先 令和8年3月31日退職　(1) 扶養5')" "True"
run report municipal --year 2026 --pdf "$base/city.pdf" >/dev/null 2>"$base/err" || fail "municipal: $(cat "$base/err")"
pdftotext -layout "$base/city.pdf" - | tr -d ' \n' >"$base/city.flat"
grep -q '（続紙）' "$base/city.flat" || fail "no continuation form"
for no in $nos; do grep -q "$no" "$base/city.flat" || fail "the municipal copy lacks $no"; done
grep -q 7000012050002 "$base/city.flat" || fail "the company information's 法人番号 is not printed"
grep -q 1234567890123 "$base/city.flat" && fail "the company database's 法人番号 is printed"
grep -q '会社情報の設定の法人番号と会社データベースの法人番号が違います' "$base/err" || fail "the two 法人番号 not named"
for t in '(12)扶養16' 普C 株式会社前の勤め先; do grep -qF -- "$t" "$base/city.flat" || fail "'$t' is not on the municipal copy"; done
run report taxslip --year 2026 --slot 2 --pdf "$base/emp.pdf" >/dev/null 2>&1 || fail "taxslip 16"
pdftotext -layout "$base/emp.pdf" - | tr -d ' \n' >"$base/emp.flat"
for no in $nos; do grep -q "$no" "$base/emp.flat" && fail "the employee's copy shows $no"; done
grep -qF '(12)扶養16' "$base/emp.flat" || fail "the employee's copy lacks the twelfth name"

# One 個人番号: the declaration differs from the employee record.
echo '{"MyNo":"234567890121"}' | run yearend declare --year 2026 --slot 1 --save >/dev/null || fail "declare MyNo"
run yearend calc --year 2026 --json >"$base/c3.json" 2>/dev/null || fail "calc 3"
check "$base/c3.json" "any('個人番号が違います' in w for w in E[1]['Warnings'])" "True"
run report municipal --year 2026 --ops - >/dev/null 2>"$base/err"
[ $? -eq 1 ] || fail "the municipal copy was made with two numbers"
grep -q '海外　太郎（1）' "$base/err" || fail "the refusal does not name the employee: $(cat "$base/err")"
run yearend slips --year 2026 --csv "$base/no.csv" --mynumber >/dev/null 2>&1 && fail "the CSV with numbers was made"
run yearend totals --year 2026 --json >"$base/t.json" 2>/dev/null
check "$base/t.json" "any('海外　太郎（1）' in w for w in d['Warnings'])" "True"
echo '{"MyNo":"123456789018"}' | run yearend declare --year 2026 --slot 1 --save >/dev/null || fail "declare same MyNo"
run report municipal --year 2026 --ops - >/dev/null 2>&1 || fail "one number, still refused"
