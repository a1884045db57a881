#!/usr/bin/env bash
# yearend slips --csv: one line per slip whose amounts equal `yearend slip --json` of the same
# employee, in CP932 with the header the format document lists; 0600; the 個人番号 columns empty
# unless --mynumber; the e-filing notice from the counted number of slips.
set -u
cli=$1
here=$(cd "$(dirname "$0")" && pwd)
base=${KEEP:-$(mktemp -d)}
[ -n "${KEEP:-}" ] || trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { "$cli" --base "$base" "$@"; }

kihon='"Kihon":{"Syamei":"源泉商事","Nissu":21,"Jikan":168,"Sikyubi":25,"SikyuKbn":0,"KoyRitu":0.55,
 "KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15}'
make_run() { # k retired-field
    syain='"Syain":[
 {"slot":1,"Simei":"住宅　一郎","UniqueKey":"k1","Keitai":1,"Chingin1":300000,"Kenkou":true,
  "KenhoRyo":14775,"NenHoken":true,"KoseiRyo":27450,"Koyou":true,"Tanjobi":19800101},
 {"slot":2,"Simei":"退職　二郎","UniqueKey":"k2","Keitai":1,"Chingin1":250000,"Kenkou":true,
  "KenhoRyo":12805,"NenHoken":true,"KoseiRyo":23790,"Koyou":true'"$2"'},
 {"slot":3,"Simei":"乙欄　三子","UniqueKey":"k3","Keitai":1,"Chingin1":100000,"Zeigaku":1}]'
    echo "{$kihon,$syain}" | run period import --year 2026 --period "$1" >/dev/null 2>&1 || fail "import $1"
    run calc --year 2026 --period "$1" --save >/dev/null || fail "calc $1"
}
for k in 1 2 3 4 5 6; do make_run $k ""; done
for k in 7 8 9 10 11 12; do make_run $k ',"TaiYMD":"080630"'; done

mynumber() { python3 -c "
d=[int(c) for c in '$1']
s=sum(p*(n+1 if n<=6 else n-5) for n,p in zip(range(1,12), reversed(d)))%11
print('$1'+str(0 if s<=1 else 11-s))"; }
myno=$(mynumber 12345678901)
spouseno=$(mynumber 23456789012)
childno=$(mynumber 34567890123)
echo '{"Company":{"Address":"東京都千代田区1-1, 3階","Tel":"03-1234-5678","HouNo":"1234567890123"},
 "Municipalities":[{"Code":"131016","Name":"千代田区","Designation":"00012345"}],
 "Employees":[{"Slot":1,"Kana":"ジュウタク　イチロウ","Post":"課長","Address":"東京都千代田区2-2",
               "Municipality":"131016"},
              {"Slot":2,"Hired":"2026-01-05","Municipality":"131016","Ordinary":"普F"}]}' |
    run yearend payees --year 2026 --save >/dev/null || fail "payees save"
echo '{"MyNo":"'"$myno"'","HousingCredit":400000,"Housing":[{"Start":"2020-03-01","Kind":1,"Balance":20000000}],
 "Insurance":{"LifeNew":120000,"Earthquake":30000},
 "Spouse":{"Name":"住宅　花子","Kana":"ジュウタク　ハナコ","MyNo":"'"$spouseno"'","Birth":"1982-02-02","Income":0},
 "Relatives":[{"Name":"住宅　次郎","Kana":"ジュウタク　ジロウ","MyNo":"'"$childno"'","Birth":"2015-05-05"},
              {"Name":"住宅　三郎","Birth":"2009-05-05","Nonresident":true}]}' |
    run yearend declare --year 2026 --key k1 --save >/dev/null || fail "declare k1"
for s in 1 2 3; do run yearend slip --year 2026 --slot $s --json >"$base/s$s.json" 2>/dev/null || fail "slip $s"; done

run yearend slips --year 2026 --csv "$base/slips" >"$base/out" 2>/dev/null || fail "slips csv"
grep -q "written: $base/slips.csv (3 slips)" "$base/out" || fail "slips output: $(cat "$base/out")"
[ "$(stat -c %a "$base/slips.csv")" = 600 ] || fail "slips.csv is not 0600"
iconv -f CP932 -t UTF-8 "$base/slips.csv" >"$base/slips.utf8" || fail "slips.csv is not CP932"
run yearend slips --year 2026 --csv "$base/withno.csv" --mynumber >/dev/null 2>&1 || fail "slips --mynumber"
iconv -f CP932 -t UTF-8 "$base/withno.csv" >"$base/withno.utf8" || fail "withno.csv is not CP932"

python3 - "$base" "$here/../../docs/formats/taxslip_csv.md" "$myno" "$spouseno" "$childno" <<'PY' || fail "csv content"
import csv, json, re, sys
base, doc, myno, spouseno, childno = sys.argv[1:]
def rows(name):
    raw = open(f"{base}/{name}", "rb").read()
    assert raw.endswith(b"\r\n") and b"\n" not in raw.replace(b"\r\n", b""), "lines must end CR LF"
    return list(csv.reader(open(f"{base}/{name}".replace(".csv", ".utf8"), newline="", encoding="utf-8")))
plain, withno = rows("slips.csv"), rows("withno.csv")
header = plain[0]
# The header is the format document's column table, in its order.
documented = [m.group(1) for m in re.finditer(r"^\| *\d+ *\| *`([^`]+)`", open(doc, encoding="utf-8").read(), re.M)]
assert header == documented, f"header {header} != documented {documented}"
assert len(plain) == 4 and all(len(r) == len(header) for r in plain), "one line per slip, full width"
col = {h: i for i, h in enumerate(header)}
keys = {"支払金額": "Payment", "内未払金額": "Unpaid", "給与所得控除後の金額（調整控除後）": "PayIncomeAdjusted",
        "所得控除の額の合計額": "DeductionsTotal", "源泉徴収税額": "Tax", "配偶者（特別）控除の額": "SpouseDeduction",
        "社会保険料等の金額": "Social", "内小規模企業共済等掛金": "SmallBusiness", "生命保険料の控除額": "LifeInsurance",
        "地震保険料の控除額": "EarthquakeInsurance", "住宅借入金等特別控除の額": "HousingCredit",
        "基礎控除の額": "BasicDeduction", "所得金額調整控除額": "IncomeAdjustment",
        "特定親族特別控除の額": "SpecificRelative", "住宅借入金等特別控除可能額": "HousingCreditAvailable",
        "受給者生年月日": "Birth", "中途就職年月日": "Joined", "中途退職年月日": "Left",
        "提出先市町村コード": "Municipality", "普通徴収": "Ordinary", "摘要": "Remarks"}
counts = {"控除対象扶養親族の数（特定）": ("Dependants", "Specific"), "16歳未満扶養親族の数": ("Dependants", "Under16"),
          "障害者の数（その他）": ("Disabled", "Other")}
for r in plain[1:]:
    s = json.load(open(f"{base}/s{r[col['番号']]}.json"))
    assert r[col["識別キー"]] == s["UniqueKey"]
    for h, k in keys.items():
        want = "" if s[k] is None else str(s[k])
        assert r[col[h]] == want, f"slot {s['Slot']} {h}: {r[col[h]]!r} != {k} {want!r}"
    for h, (a, b) in counts.items():
        assert r[col[h]] == str(s[a][b]), f"slot {s['Slot']} {h}"
    assert (r[col["乙欄"]] == "○") == ("乙欄" in s["Flags"])
    assert r[col["個人番号"]] == "", "個人番号 written without --mynumber"
    assert r[col["支払者氏名又は名称"]] == "源泉商事" and r[col["支払者住所"]] == "東京都千代田区1-1, 3階"
    assert r[col["支払者電話番号"]] == "03-1234-5678" and r[col["支払者法人番号"]] == "1234567890123"
one = next(r for r in plain[1:] if r[col["番号"]] == "1")
assert (one[col["フリガナ"]], one[col["役職名"]], one[col["住所（居所）"]]) == ("ジュウタク　イチロウ", "課長", "東京都千代田区2-2")
assert (one[col["新生命保険料の金額"]], one[col["住宅借入金等特別控除適用数"]], one[col["居住開始年月日（1回目）"]],
        one[col["住宅借入金等年末残高（1回目）"]], one[col["居住開始年月日（2回目）"]]) == ("120000", "1", "2020-03-01", "20000000", "")
# The people named, in their boxes; the non-resident counted.
assert (one[col["控除対象配偶者の氏名"]], one[col["控除対象配偶者のフリガナ"]], one[col["配偶者の合計所得"]]) == ("住宅　花子", "ジュウタク　ハナコ", "0")
assert (one[col["16歳未満の扶養親族1の氏名"]], one[col["16歳未満の扶養親族1のフリガナ"]], one[col["16歳未満の扶養親族2の氏名"]]) == ("住宅　次郎", "ジュウタク　ジロウ", "")
assert (one[col["控除対象扶養親族1の氏名"]], one[col["控除対象扶養親族1の区分"]], one[col["非居住者である親族の数"]]) == ("住宅　三郎", "01", "1")
assert one[col["住宅借入金等特別控除区分（1回目）"]] == "住"
assert all(one[i] == "" for h, i in col.items() if "個人番号" in h), "a 個人番号 written without --mynumber"
two = next(r for r in plain[1:] if r[col["番号"]] == "2")
assert two[col["新生命保険料の金額"]] == "" and two[col["給与所得控除後の金額（調整控除後）"]] == "", "unadjusted slip items"
# --mynumber fills the numbers and changes nothing else.
assert withno[0] == header
for a, b in zip(plain[1:], withno[1:]):
    for i, h in enumerate(header):
        if "個人番号" not in h:
            assert a[i] == b[i], h
one = next(r for r in withno[1:] if r[0] == "1")
assert (one[col["個人番号"]], one[col["控除対象配偶者の個人番号"]], one[col["16歳未満の扶養親族1の個人番号"]]) == (myno, spouseno, childno)
PY

# A name CP932 cannot hold is refused, naming the line; nothing is written.
echo '{"Employees":[{"Slot":3,"Post":"主任🙂"}]}' | run yearend payees --year 2026 --save >/dev/null || fail "payees emoji"
run yearend slips --year 2026 --csv "$base/bad.csv" >/dev/null 2>"$base/err" && fail "a character CP932 lacks was written"
grep -q 'Shift-JISで書けない文字があります: .*主任' "$base/err" || fail "unwritable character: $(cat "$base/err")"
[ ! -e "$base/bad.csv" ] || fail "bad.csv written"
run yearend slips --year 2026 >/dev/null 2>&1
[ $? -eq 2 ] || fail "slips without --csv not refused with 2"
echo "ok"
