#!/usr/bin/env bash
# yearend efile end to end: the file read back item by item with a reader of its own (written
# from the documented layout table, not from the writer) equals `yearend slip --json` and the
# declared data for each kind of slip (adjusted with two housing loans, a spouse and relatives
# living abroad and more than four dependants; left mid-year with 普通徴収; 乙欄; a previous
# employer with a 特定親族 and a parent abroad (区分 04); born in 昭和 and in 平成); one file or one municipality's; every refusal exits 2 with
# one line per problem and writes nothing; --replace writes the offered replacement; 0600.
set -u
cli=$1
here=$(cd "$(dirname "$0")" && pwd)
layout=$here/../../docs/formats/eltax_csv.md
base=${KEEP:-$(mktemp -d)}
[ -n "${KEEP:-}" ] || trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { "$cli" --base "$base/data" "$@"; }

kihon='"Kihon":{"Syamei":"電申商事","Nissu":21,"Jikan":168,"Sikyubi":25,"SikyuKbn":0,"KoyRitu":0.55,
 "KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15}'
make_run() { # k retired-field
    syain='"Syain":[
 {"slot":1,"Simei":"住宅　一郎","UniqueKey":"k1","Keitai":1,"Chingin1":420000,"Kenkou":true,
  "KenhoRyo":20685,"NenHoken":true,"KoseiRyo":38430,"Koyou":true,"Tanjobi":19800101},
 {"slot":2,"Simei":"退職　二郎","UniqueKey":"k2","Keitai":1,"Chingin1":250000,"Kenkou":true,
  "KenhoRyo":12805,"NenHoken":true,"KoseiRyo":23790,"Koyou":true,"Tanjobi":19950305'"$2"'},
 {"slot":3,"Simei":"乙欄　三子","UniqueKey":"k3","Keitai":1,"Chingin1":100000,"Zeigaku":1},
 {"slot":4,"Simei":"転職　四郎","UniqueKey":"k4","Keitai":1,"Chingin1":280000,"Kenkou":true,
  "KenhoRyo":13790,"NenHoken":true,"KoseiRyo":25620,"Koyou":true}]'
    echo "{$kihon,$syain}" | run period import --year 2026 --period "$1" >/dev/null 2>&1 || fail "import $1"
    run calc --year 2026 --period "$1" --save >/dev/null 2>&1 || fail "calc $1"
}
for k in 1 2 3 4 5 6; do make_run $k ""; done
for k in 7 8 9 10 11 12; do make_run $k ',"TaiYMD":"080630"'; done

echo '{"Company":{"Address":"東京都千代田区丸の内１－１","Tel":"03-1234-5678","HouNo":"1234567890123"},
 "Municipalities":[{"Code":"131016","Name":"千代田区","Designation":"00012345"},
                   {"Code":"141003","Name":"横浜市"}],
 "Employees":[{"Slot":1,"Kana":"ジュウタク　イチロウ","Post":"課長","Hired":"2010-04-01",
               "Address":"東京都千代田区二番町２－２","Municipality":"131016"},
              {"Slot":2,"Kana":"タイショク　ジロウ","Hired":"2026-01-05","Address":"横浜市中区本町１－１",
               "Municipality":"141003","Ordinary":"普F"},
              {"Slot":3,"Kana":"オツラン　ミツコ","Address":"東京都千代田区三番町３","Municipality":"131016",
               "Ordinary":"普B"},
              {"Slot":4,"Kana":"テンショク　シロウ","Address":"横浜市西区みなとみらい４","Municipality":"141003",
               "Hired":"2026-04-01"}]}' |
    run yearend payees --year 2026 --save >/dev/null || fail "payees"

echo '{"MyNo":"801234567899","HousingCredit":400000,
 "Housing":[{"Start":"2015-03-20","Kind":1,"Balance":25000000},{"Start":"2022-10-01","Kind":9,"Balance":8000000}],
 "Insurance":{"LifeNew":80000,"MedicalCare":40000,"Earthquake":30000},
 "Spouse":{"Name":"住宅　花子","Kana":"ジュウタク　ハナコ","MyNo":"802345678912","Birth":"1982-02-02",
           "Income":0,"Nonresident":true},
 "Relatives":[{"Name":"住宅　長男","Kana":"ジュウタク　チョウナン","MyNo":"803456789124","Birth":"2001-01-01"},
              {"Name":"住宅　次男","MyNo":"804567891234","Birth":"2002-01-01"},
              {"Name":"住宅　三男","Birth":"2003-01-01"},{"Name":"住宅　四男","Birth":"2004-01-01"},
              {"Name":"住宅　五男","MyNo":"805678912342","Birth":"1999-01-01"},
              {"Name":"住宅　長女","MyNo":"806789123459","Birth":"2015-01-01","Nonresident":true},
              {"Name":"住宅　次女","Birth":"2016-01-01"}]}' |
    run yearend declare --year 2026 --key k1 --save >/dev/null || fail "declare k1"
echo '{"Previous":{"Pay":900000,"Tax":20000,"Social":130000,"Name":"前職産業（株）",
              "Address":"大阪市北区梅田１－１","Left":"2026-03-31"},
 "Relatives":[{"Name":"転職　次郎","Kana":"テンショク　ジロウ","Birth":"2006-05-01","Income":900000},
              {"Name":"転職　父","Birth":"1959-06-01","Nonresident":true,"NonresidentReason":"Remittance",
               "Remittance":400000}]}' |
    run yearend declare --year 2026 --key k4 --save >/dev/null || fail "declare k4"
echo '{"Relatives":[{"Name":"退職　子","Birth":"2012-05-05"}]}' |
    run yearend declare --year 2026 --key k2 --save >/dev/null || fail "declare k2"
for s in 1 2 3 4; do run yearend slip --year 2026 --slot $s --json >"$base/s$s.json" 2>/dev/null || fail "slip $s"; done

# What each line must hold beyond the slip's JSON: the payer, the names and numbers declared.
expect() { # slots...
    python3 - "$base" "$@" >"$base/expect.json" <<'EOF'
import json, sys
base, slots = sys.argv[1], [int(s) for s in sys.argv[2:]]
payer = {"提出義務者の住所（居所）又は所在地": "東京都千代田区丸の内１－１", "提出義務者の氏名又は名称": "電申商事",
         "提出義務者の電話番号": "03-1234-5678", "提出義務者の個人番号又は法人番号": "1234567890123"}
people = {
 1: {"支払を受ける者－氏名": "住宅　一郎", "支払を受ける者－住所又は居所": "東京都千代田区二番町２－２",
     "支払を受ける者－役職名": "課長", "支払を受ける者のフリガナ": "ジュウタク　イチロウ",
     "支払を受ける者の個人番号": "801234567899", "指定番号": "00012345",
     "（源泉・特別）控除対象配偶者－フリガナ": "ジュウタク　ハナコ", "（源泉・特別）控除対象配偶者－氏名": "住宅　花子",
     "（源泉・特別）控除対象配偶者－区分": "01", "（源泉・特別）控除対象配偶者－個人番号": "802345678912",
     "控除対象扶養親族(1)－フリガナ": "ジュウタク　チョウナン", "控除対象扶養親族(1)－氏名": "住宅　長男",
     "控除対象扶養親族(1)－区分": "00", "控除対象扶養親族(1)－個人番号": "803456789124",
     "控除対象扶養親族(2)－氏名": "住宅　次男", "控除対象扶養親族(2)－個人番号": "804567891234",
     "控除対象扶養親族(4)－氏名": "住宅　四男", "控除対象扶養親族(4)－個人番号": "",
     "5人目以降の控除対象扶養親族の個人番号": "805678912342",
     "16歳未満の扶養親族(1)－氏名": "住宅　長女", "16歳未満の扶養親族(1)－区分": "01",
     "16歳未満の扶養親族(1)－個人番号": "806789123459", "16歳未満の扶養親族(2)－氏名": "住宅　次女",
     "16歳未満の扶養親族(2)－区分": "00", "16歳未満の扶養親族(3)－氏名": "",
     "非居住者である親族の数": "2", "配偶者の合計所得": "",
     "住宅借入金等特別控除適用数": "2",
     "住宅借入金等特別控除等適用家屋居住年月日（１回目）－年": "2015-03-20",
     "住宅借入金等特別控除区分（１回目）": "01", "住宅借入金等の額（１回目）": "25000000",
     "住宅借入金等特別控除等適用家屋居住年月日（２回目）－年": "2022-10-01",
     "住宅借入金等特別控除区分（２回目）": "22", "住宅借入金等の額（２回目）": "8000000",
     "新生命保険料の金額": "80000", "介護医療保険料の金額": "40000", "旧生命保険料の金額": ""},
 2: {"支払を受ける者－氏名": "退職　二郎", "支払を受ける者－住所又は居所": "横浜市中区本町１－１",
     "支払を受ける者のフリガナ": "タイショク　ジロウ", "指定番号": "", "16歳未満の扶養親族(1)－氏名": "退職　子",
     "支払を受ける者の個人番号": "", "（源泉・特別）控除対象配偶者－区分": ""},
 3: {"支払を受ける者－氏名": "乙欄　三子", "支払を受ける者のフリガナ": "オツラン　ミツコ", "指定番号": "00012345"},
 4: {"支払を受ける者－氏名": "転職　四郎", "支払を受ける者のフリガナ": "テンショク　シロウ",
     "他の支払者－国外住所表示": "0", "他の支払者－給与等の金額": "900000", "他の支払者－徴収した金額": "20000",
     "他の支払者－控除した社会保険料の金額": "130000", "住宅借入金等特別控除適用数": "",
     "他の支払者－住所（居所）又は所在地": "大阪市北区梅田１－１", "他の支払者－氏名又は名称": "前職産業（株）",
     "他の支払者のもとを退職した年月日－年": "2026-03-31",
     "控除対象扶養親族(1)－フリガナ": "テンショク　ジロウ", "控除対象扶養親族(1)－氏名": "転職　次郎",
     "控除対象扶養親族(1)－区分": "00", "控除対象扶養親族(2)－氏名": "転職　父",
     "控除対象扶養親族(2)－区分": "04", "非居住者である親族の数": "1"},
}
out = []
for s in slots:
    items = dict(payer)
    items.update(people[s])
    out.append({"slip": json.load(open(f"{base}/s{s}.json")), "items": items})
print(json.dumps(out, ensure_ascii=False))
EOF
}

# The whole file: every line read back and compared.
run yearend efile --year 2026 --out "$base/e.csv" >"$base/out" 2>"$base/err" || fail "efile: $(cat "$base/err")"
[ "$(cat "$base/out")" = "records: 4
131016 千代田区: 2
141003 横浜市: 2" ] || fail "efile output: $(cat "$base/out")"
[ "$(stat -c %a "$base/e.csv")" = 600 ] || fail "the file is not 0600"
expect 1 2 3 4
python3 "$here/eltax_reader.py" "$layout" "$base/e.csv" "$base/expect.json" 2026 >/dev/null || fail "read back"
# 作成区分: 1 by default.
python3 -c "
import sys
lines = open('$base/e.csv', 'rb').read().decode('cp932').split('\r\n')[:-1]
assert all(l.split(',')[146] == '1' for l in lines), 'item 147'
" || fail "作成区分"

# One municipality, for both recipients.
run yearend efile --year 2026 --out "$base/y.csv" --city 141003 --both >"$base/out" 2>"$base/err" || fail "efile --city: $(cat "$base/err")"
[ "$(cat "$base/out")" = "records: 2
141003 横浜市: 2" ] || fail "efile --city output: $(cat "$base/out")"
expect 2 4
python3 "$here/eltax_reader.py" "$layout" "$base/y.csv" "$base/expect.json" 2026 >/dev/null || fail "read back --city"
python3 -c "
lines = open('$base/y.csv', 'rb').read().decode('cp932').split('\r\n')[:-1]
assert [l.split(',')[146] for l in lines] == ['2', '2'], 'item 147'
assert [l.split(',')[138] for l in lines] == ['141003', '141003'], 'item 139'
" || fail "--both / --city"
run yearend efile --year 2026 --out "$base/none.csv" --city 011002 >/dev/null 2>"$base/err"
[ $? -ne 0 ] && [ ! -e "$base/none.csv" ] || fail "a municipality without slips written"

# Refusals: exit 2, one line per problem naming employee and item, nothing written (the earlier
# file is left as it was).
refused() { # expected-line-pattern
    cp "$base/e.csv" "$base/keep.csv"
    run yearend efile --year 2026 --out "$base/e.csv" >/dev/null 2>"$base/err"
    [ $? -eq 2 ] || fail "not refused with 2: $(cat "$base/err")"
    grep -q "$1" "$base/err" || fail "no line '$1' in: $(cat "$base/err")"
    cmp -s "$base/e.csv" "$base/keep.csv" || fail "the file was changed by a refused run"
    run yearend efile --year 2026 --out "$base/new.csv" >/dev/null 2>&1
    [ ! -e "$base/new.csv" ] || fail "a file written despite '$1'"
}
echo '{"Employees":[{"Slot":3,"Address":"東京都千代田区三番町①"}]}' | run yearend payees --year 2026 --save >/dev/null || fail "payees ①"
refused '^乙欄　三子: item 12 (支払を受ける者－住所又は居所): .*「①」.*「（１）」に置き換えられます'
# With --replace the offered replacement is written and named.
run yearend efile --year 2026 --out "$base/r.csv" --replace >/dev/null 2>"$base/err" || fail "--replace: $(cat "$base/err")"
grep -q '^replaced: 乙欄　三子: item 12 ' "$base/err" || fail "--replace does not name it: $(cat "$base/err")"
python3 -c "
lines = open('$base/r.csv', 'rb').read().decode('cp932').split('\r\n')[:-1]
assert lines[2].split(',')[11] == '東京都千代田区三番町（１）', lines[2].split(',')[11]
" || fail "replacement not written"
echo '{"Employees":[{"Slot":3,"Address":"東京都千代田区三番町3"}],"Company":{"Address":"東京都千代田区丸の内1-1"}}' |
    run yearend payees --year 2026 --save >/dev/null || fail "payees half-width"
refused '^支払者: item 4 (提出義務者の住所（居所）又は所在地): 半角文字「1」'
refused '^乙欄　三子: item 12 .*半角文字「3」'
[ "$(grep -c '^支払者: item 4 ' "$base/err")" = 1 ] || fail "the payer's problem named more than once"
echo '{"Employees":[{"Slot":3,"Address":"東京都千代田区三番町３","Municipality":null}],
 "Company":{"Address":"東京都千代田区丸の内１－１"}}' | run yearend payees --year 2026 --save >/dev/null || fail "payees municipality"
refused '^乙欄　三子: item 139 (提出先市町村コード): 未入力です'
echo '{"Employees":[{"Slot":3,"Municipality":"131016","Kana":null}]}' | run yearend payees --year 2026 --save >/dev/null || fail "payees kana"
refused '^乙欄　三子: item 137 (支払を受ける者のフリガナ): 未入力です'
echo "ok"
