#!/usr/bin/env bash
# The slips of the year end to end: yearend payees (merge: absent keeps, null clears; a bad value
# refused with exit 2 naming it, nothing saved), yearend slip of each kind (adjusted with a
# housing credit larger than the tax, left mid-year, 乙欄, with a previous employer) equal to
# yearend calc's figures, and yearend totals (合計表 Ⓐ, the 総括表 counts per municipality, a
# municipality without 指定番号 named).
set -u
cli=$1
base=${KEEP:-$(mktemp -d)}
[ -n "${KEEP:-}" ] || trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
val() { python3 -c "import json,sys; d=json.load(open('$1')); E={e['Slot']:e for e in d.get('Employees',[])}; M={m['Code']:m for m in d.get('Municipalities',[])}; print($2)"; }
check() { got=$(val "$1" "$2"); [ "$got" = "$3" ] || fail "$1: $2 = $got, expected $3"; }
run() { "$cli" --base "$base" "$@"; }

kihon='"Kihon":{"Syamei":"源泉商事","Nissu":21,"Jikan":168,"Sikyubi":25,"SikyuKbn":0,"KoyRitu":0.55,
 "KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15}'
make_run() { # k retired-field
    syain='"Syain":[
 {"slot":1,"Simei":"住宅　一郎","UniqueKey":"k1","Keitai":1,"Chingin1":300000,"Kenkou":true,
  "KenhoRyo":14775,"NenHoken":true,"KoseiRyo":27450,"Koyou":true,"Tanjobi":19800101},
 {"slot":2,"Simei":"退職　二郎","UniqueKey":"k2","Keitai":1,"Chingin1":250000,"Kenkou":true,
  "KenhoRyo":12805,"NenHoken":true,"KoseiRyo":23790,"Koyou":true'"$2"'},
 {"slot":3,"Simei":"乙欄　三子","UniqueKey":"k3","Keitai":1,"Chingin1":100000,"Zeigaku":1},
 {"slot":4,"Simei":"転職　四郎","UniqueKey":"k4","Keitai":1,"Chingin1":280000,"Kenkou":true,
  "KenhoRyo":13790,"NenHoken":true,"KoseiRyo":25620,"Koyou":true}]'
    echo "{$kihon,$syain}" | run period import --year 2026 --period "$1" >/dev/null || fail "import $1"
    run calc --year 2026 --period "$1" --save >/dev/null || fail "calc $1"
}
for k in 1 2 3 4 5 6; do make_run $k ""; done
for k in 7 8 9 10 11 12; do make_run $k ',"TaiYMD":"080630"'; done

# Payees: refused whole, naming the value; nothing saved.
refuse() { # json expected-name
    echo "$1" | run yearend payees --year 2026 --save 2>"$base/err" >/dev/null
    [ $? -eq 2 ] || fail "payees $1 not refused with 2"
    grep -q "$2" "$base/err" || fail "payees $1: $(cat "$base/err") does not name $2"
}
refuse '{"Employees":[{"Slot":1,"Kana":"ｼﾞｭｳﾀｸ"}]}' 'Employees\[0\].Kana'
refuse '{"Employees":[{"Slot":1,"Municipality":"13101"}]}' 'Employees\[0\].Municipality'
refuse '{"Employees":[{"Slot":1,"Municipality":"131017"}]}' 'Employees\[0\].Municipality'
refuse '{"Employees":[{"Slot":2,"Ordinary":"普G"}]}' 'Employees\[0\].Ordinary'
refuse '{"Employees":[{"Slot":1,"Hired":"2026-02-30"}]}' 'Employees\[0\].Hired'
refuse '{"Employees":[{"Slot":9}]}' 'Employees\[0\].Slot'
refuse '{"Company":{"Tel":"call me"}}' 'Company.Tel'
refuse '{"Municipalities":[{"Code":"131016"}]}' 'Municipalities\[0\].Name'
refuse '{"Company":{"Address":"東京都"},"Employees":[{"Slot":1,"Post":"課長","Bonus":1}]}' 'Employees\[0\].Bonus'
run yearend payees --year 2026 >"$base/p.json" || fail "payees"
check "$base/p.json" "(d['Company']['Address'], E[1]['Post'], d['Municipalities'])" "(None, None, [])"

echo '{"Company":{"Address":"東京都千代田区1-1","Tel":"03-1234-5678","HouNo":"1234567890123"},
 "Municipalities":[{"Code":"131016","Name":"千代田区","Designation":"00012345"},
                   {"Code":"141003","Name":"横浜市"}],
 "Employees":[{"Slot":1,"Kana":"ジュウタク　イチロウ","Post":"課長","Hired":"2010-04-01",
               "Address":"東京都千代田区2-2","Municipality":"131016","EDelivery":"2026-11-01"},
              {"UniqueKey":"k2","Hired":"2026-01-05","Municipality":"141003","Ordinary":"普F"},
              {"Slot":3,"Municipality":"131016","Ordinary":"普B"},
              {"Slot":4,"Municipality":"141003","Hired":"2026-04-01"}]}' |
    run yearend payees --year 2026 --save >/dev/null || fail "payees save"
# Merge: an absent key keeps, null clears.
echo '{"Employees":[{"Slot":1,"Post":null}],"Company":{"Tel":"03-9999-0000"}}' |
    run yearend payees --year 2026 --save >/dev/null || fail "payees merge"
run yearend payees --year 2026 >"$base/p.json" || fail "payees"
check "$base/p.json" "(E[1]['Kana'] == 'ジュウタク　イチロウ', E[1]['Post'], E[1]['Municipality'], E[1]['EDelivery'])" \
    "(True, None, '131016', '2026-11-01')"
check "$base/p.json" "(d['Company']['Address'], d['Company']['Tel'], E[2]['Ordinary'])" \
    "('東京都千代田区1-1', '03-9999-0000', '普F')"
[ "$(stat -c %a "$base/Data2/company.db")" = 600 ] || fail "company.db is not 0600"

# Declarations: a housing credit larger than the tax; a previous employer's slip.
echo '{"HousingCredit":400000}' | run yearend declare --year 2026 --key k1 --save >/dev/null || fail "declare k1"
echo '{"Previous":{"Pay":900000,"Tax":20000,"Social":130000}}' |
    run yearend declare --year 2026 --key k4 --save >/dev/null || fail "declare k4"
echo '{"Relatives":[{"Name":"子","Birth":"2012-05-05"}]}' |
    run yearend declare --year 2026 --key k2 --save >/dev/null || fail "declare k2"
run yearend calc --year 2026 --json >"$base/c.json" 2>/dev/null || fail "calc"
for s in 1 2 3 4; do run yearend slip --year 2026 --slot $s --json >"$base/s$s.json" 2>/dev/null || fail "slip $s"; done
slipval() { python3 -c "import json; s=json.load(open('$base/s$1.json')); E={e['Slot']:e for e in json.load(open('$base/c.json'))['Employees']}; e=E[$1]; print($2)"; }
slipcheck() { got=$(slipval "$1" "$2"); [ "$got" = "$3" ] || fail "slip $1: $2 = $got, expected $3"; }
keys="['Slot', 'UniqueKey', 'Adjusted', 'Payment', 'Unpaid', 'PayIncomeAdjusted', 'DeductionsTotal', 'Tax', 'SpouseDeduction', 'Social', 'SmallBusiness', 'LifeInsurance', 'EarthquakeInsurance', 'HousingCredit', 'BasicDeduction', 'IncomeAdjustment', 'SpecificRelative', 'Dependants', 'Disabled', 'Birth', 'Joined', 'Left', 'Municipality', 'Ordinary', 'Remarks', 'SpousePresent', 'SpouseElderly', 'Flags', 'HousingCreditAvailable']"
slipcheck 1 "list(s.keys())" "$keys"
# Adjusted, the credit larger than the tax: every box equals the adjustment's.
slipcheck 1 "all(s[k] == e[k] for k in ['PayIncomeAdjusted','DeductionsTotal','SpouseDeduction','Social','SmallBusiness','LifeInsurance','EarthquakeInsurance','HousingCredit','BasicDeduction','IncomeAdjustment','SpecificRelative'])" "True"
slipcheck 1 "(s['Adjusted'], s['Payment'] == e['Pay'], s['Tax'] == e['AnnualTax'], s['HousingCredit'] == e['ComputedTax'], s['HousingCreditAvailable'])" \
    "(True, True, True, True, 400000)"
slipcheck 1 "(s['Birth'], s['Joined'], s['Municipality'], s['Ordinary'])" "('1980-01-01', None, '131016', None)"
# Left mid-year: unadjusted, the tax withheld, the dates, 普F in 摘要, the child counted.
slipcheck 2 "(s['Adjusted'], s['Payment'] == e['Pay'], s['Tax'] == e['TaxWithheld'], s['DeductionsTotal'], s['BasicDeduction'])" \
    "(False, True, True, None, None)"
slipcheck 2 "(s['Joined'], s['Left'], s['Ordinary'], s['Remarks'], s['Dependants']['Under16'])" \
    "('2026-01-05', '2026-06-30', '普F', '普F', 1)"
# 乙欄.
slipcheck 3 "(s['Adjusted'], s['Payment'] == e['Pay'], s['Tax'] == e['TaxWithheld'] and s['Tax'] > 0, s['Flags'], s['Remarks'])" \
    "(False, True, True, ['乙欄'], '普B')"
# A previous employer: included in 支払金額 and named in 摘要.
slipcheck 4 "(s['Adjusted'], s['Payment'] == e['Pay'], s['Tax'] == e['AnnualTax'], s['Social'] == e['Social'] + e['SmallBusiness'])" \
    "(True, True, True, True)"
slipcheck 4 "(s['Remarks'], s['Joined'])" "('前職分 支払金額900,000円 源泉徴収税額20,000円 社会保険料等130,000円', '2026-04-01')"
run yearend slip --year 2026 --key k4 >"$base/s4.txt" 2>/dev/null || fail "slip text"
grep -q '摘要 前職分' "$base/s4.txt" || fail "slip text has no 摘要"

# Totals: Ⓐ without the previous employer's amounts; the 総括表 counts; 横浜市 has no 指定番号.
run yearend totals --year 2026 --json >"$base/t.json" 2>"$base/err" || fail "totals"
own=$(python3 -c "import json; E=json.load(open('$base/c.json'))['Employees']; print(sum(e['Pay'] for e in E) - 900000)")
check "$base/t.json" "(d['Summary']['People'], d['Summary']['Payment'])" "(4, $own)"
tax=$(python3 -c "
import json
S=[json.load(open('$base/s%d.json' % i)) for i in (1,2,3,4)]
print(S[0]['Tax'] + S[1]['Tax'] + S[2]['Tax'] + max(S[3]['Tax'] - 20000, 0))")
check "$base/t.json" "d['Summary']['Tax']" "$tax"
check "$base/t.json" "d['Summary']['PeopleWithoutTax']" "$(python3 -c "
import json
S=[json.load(open('$base/s%d.json' % i)) for i in (1,2,3,4)]
print(sum(1 for t in [S[0]['Tax'], S[1]['Tax'], S[2]['Tax'], max(S[3]['Tax'] - 20000, 0)] if t == 0))")"
check "$base/t.json" "(M['131016']['Reported'], M['131016']['Special'], M['131016']['Ordinary'], M['131016']['Reasons']['普B'], M['131016']['Designation'])" \
    "(2, 1, 1, 1, '00012345')"
check "$base/t.json" "(M['141003']['Reported'], M['141003']['Special'], M['141003']['Reasons']['普F'], M['141003']['Designation'], M['141003']['Total'])" \
    "(2, 1, 1, None, 4)"
check "$base/t.json" "(d['Payer']['Name'], d['Payer']['Tel'], d['Payer']['HouNo'])" "('源泉商事', '03-9999-0000', '1234567890123')"
grep -q '横浜市（141003）の指定番号が未入力です' "$base/err" || fail "no warning of the missing 指定番号: $(cat "$base/err")"
check "$base/t.json" "d['EFileRequired']" "False"

# The payee CSV: written 0600, read back with an emptied field clearing it and a column left
# out keeping; a bad field names its line and column, nothing saved.
run yearend payees --year 2026 --csv "$base/payees.csv" >/dev/null || fail "payees csv"
[ "$(stat -c %a "$base/payees.csv")" = 600 ] || fail "payees.csv is not 0600"
head -1 "$base/payees.csv" | grep -q '^Slot,UniqueKey,Simei,Kana,Hired,Post,EDelivery,Address,Municipality,Ordinary' ||
    fail "payees.csv header: $(head -1 "$base/payees.csv")"
grep -q '^1,k1,住宅　一郎,ジュウタク　イチロウ,2010-04-01,,2026-11-01,東京都千代田区2-2,131016,' "$base/payees.csv" ||
    fail "payees.csv row 1: $(sed -n 2p "$base/payees.csv")"
printf 'UniqueKey,Post,Ordinary\r\nk1,"部長, 営業",\r\nk2,,\r\n' >"$base/in.csv"
run yearend payees --year 2026 --save --csv "$base/in.csv" >/dev/null || fail "payees csv import"
run yearend payees --year 2026 >"$base/p.json" || fail "payees"
check "$base/p.json" "(E[1]['Post'], E[1]['Municipality'], E[2]['Ordinary'], E[2]['Municipality'])" \
    "('部長, 営業', '131016', None, '141003')"
printf 'Slot,Municipality\r\n1,011002\r\n2,131017\r\n' >"$base/bad.csv"
run yearend payees --year 2026 --save --csv "$base/bad.csv" >/dev/null 2>"$base/err"
[ $? -eq 2 ] || fail "bad csv not refused with 2"
grep -q 'line 3: Municipality' "$base/err" || fail "bad csv: $(cat "$base/err")"
run yearend payees --year 2026 >"$base/p.json" || fail "payees"
check "$base/p.json" "E[1]['Municipality']" "131016"
# What a spreadsheet on a Japanese PC saves: CP932 is read; bytes that are neither CP932 nor
# UTF-8 are refused naming the line, nothing saved, and the payees still print.
printf 'UniqueKey,Post,Address\r\nk1,課長,大阪市北区1-1\r\n' | iconv -f UTF-8 -t CP932 >"$base/cp932.csv"
run yearend payees --year 2026 --save --csv "$base/cp932.csv" >/dev/null 2>"$base/err" ||
    fail "CP932 payee csv: $(cat "$base/err")"
run yearend payees --year 2026 >"$base/p.json" || fail "payees after a CP932 csv"
check "$base/p.json" "(E[1]['Post'], E[1]['Address'])" "('課長', '大阪市北区1-1')"
printf 'UniqueKey,Address\r\nk1,ok\r\nk2,\xff\xfe\x80\r\n' >"$base/bin.csv"
run yearend payees --year 2026 --save --csv "$base/bin.csv" >/dev/null 2>"$base/err"
[ $? -eq 2 ] && grep -q 'line 3: the text is neither UTF-8 nor CP932' "$base/err" || fail "binary csv: $(cat "$base/err")"
run yearend payees --year 2026 >"$base/p.json" || fail "payees after a refused csv"
check "$base/p.json" "E[1]['Address']" "大阪市北区1-1"
# A number beyond the field's range is refused, not cut (4294967297 is slot 1 cut to 32 bits).
echo '{"Employees":[{"Slot":4294967297,"Post":"x"}]}' | run yearend payees --year 2026 --save >/dev/null 2>"$base/err"
[ $? -eq 2 ] && grep -q 'Slot: 4294967297 is not a slot number' "$base/err" || fail "wide slot: $(cat "$base/err")"
# Standard input and --csv are read up to a limit; a FIFO is refused at once.
head -c $((17 * 1024 * 1024)) /dev/zero | run yearend payees --year 2026 --save >/dev/null 2>"$base/err"
[ $? -eq 2 ] && grep -q '16777216' "$base/err" || fail "endless standard input: $(cat "$base/err")"
mkfifo "$base/fifo.csv"
timeout 20 "$cli" --base "$base" yearend payees --year 2026 --save --csv "$base/fifo.csv" >/dev/null 2>"$base/err"
[ $? -eq 2 ] && grep -q '通常のファイルではない' "$base/err" || fail "FIFO as csv: $(cat "$base/err")"
echo "ok"
