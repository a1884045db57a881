#!/usr/bin/env bash
# 退職金 end to end: retirement calc of the worked examples, bad input refused with exit 2 naming
# the key and nothing saved, save (merge: absent keeps, null clears), list, slip, and the payment
# kept through backup and restore.
set -u
cli=$1
base=${KEEP:-$(mktemp -d)}
[ -n "${KEEP:-}" ] || trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
val() { python3 -c "import json,sys; d=json.load(open('$1')); print($2)"; }
check() { got=$(val "$1" "$2"); [ "$got" = "$3" ] || fail "$1: $2 = $got, expected $3"; }
run() { "$cli" --base "$base" "$@"; }

e1='{"Key":"k1","PaidOn":"2026-05-31","Amount":10000000,
 "Declaration":{"Kind":"General","From":"2016-04-01","To":"2026-05-31","OfficerFrom":null,
  "OfficerTo":null,"Overlap":0,"OtherThisYear":[],"Earlier":[]}}'
e5='{"Key":"k1","PaidOn":"2026-03-31","Amount":6000000,
 "Declaration":{"Kind":"General","From":"2023-04-01","To":"2026-03-31"}}'

# calc needs no company data: the figures and the steps.
echo "$e1" | run retirement calc --json >"$base/e1.json" || fail "calc e1"
check "$base/e1.json" "[d[k] for k in ['Route','Years','Deduction','Taxable','IncomeTax','MunicipalTax','PrefecturalTax']]" \
    "['1-1', 11, 4400000, 2800000, 186332, 168000, 112000]"
check "$base/e1.json" "[s['table'] for s in d['Steps'] if s['item']=='IncomeTax'][0]['percent']" "10"
echo "$e5" | run retirement calc --json >"$base/e5.json" || fail "calc e5"
check "$base/e5.json" "(d['Category'], d['Taxable'], d['IncomeTax'], d['MunicipalTax'], d['PrefecturalTax'])" \
    "('ShortTerm', 3300000, 237382, 198000, 132000)"
echo '{"Key":"k1","PaidOn":"2026-05-31","Amount":10000000,"Declaration":null,
 "Service":{"From":"2016-04-01","To":"2026-05-31"}}' | run retirement calc --json >"$base/e8.json" || fail "calc e8"
check "$base/e8.json" "(d['Route'], d['IncomeTax'], d['MunicipalTax'])" "('3', 2042000, 168000)"
echo '{"Key":"k1","PaidOn":"2026-05-31","Amount":10000000,"Declaration":null}' |
    run retirement calc --json --resident-without-declaration whole >"$base/e8b.json" || fail "calc e8 whole"
check "$base/e8b.json" "(d['IncomeTax'], d['MunicipalTax'], d['PrefecturalTax'])" "(2042000, 600000, 400000)"

refuse() { # command json expected-key
    echo "$2" | run retirement $1 --json >/dev/null 2>"$base/err"
    [ $? -eq 2 ] || fail "$1 $2 not refused with 2"
    grep -q "$3" "$base/err" || fail "$1 $2: $(cat "$base/err") does not name $3"
}
refuse calc '{"Key":"k1","PaidOn":"2026-05-31","Amount":1}' 'Declaration'
refuse calc '{"Key":"k1","PaidOn":"2026-05-31","Amount":"1","Declaration":null}' 'Amount'
refuse calc '{"Key":"k1","PaidOn":"2026-02-30","Amount":1,"Declaration":null}' 'PaidOn'
refuse calc '{"Key":"k1","PaidOn":"2025-05-31","Amount":1,"Declaration":null}' 'PaidOn'
refuse calc '{"Key":"k1","PaidOn":"2026-05-31","Amount":1,"Declaration":{"Kind":"Other","From":"2016-04-01","To":"2026-05-31"}}' 'Declaration.Kind'
refuse calc '{"Key":"k1","PaidOn":"2026-05-31","Amount":1,"Declaration":{"Kind":"General","From":"2016-04-01","To":"2026-05-31","OtherThisYear":[{"Amount":1}]}}' 'Declaration.OtherThisYear\[0\].Tax'
refuse calc '{"Key":"k1","PaidOn":"2026-05-31","Amount":1,"Declaration":{"Kind":"General","From":"2016-04-01","To":"2026-05-31"},"Bonus":1}' 'Bonus'

# A company with two employees paid in 2026; k1 leaves at the end of May.
kihon='"Kihon":{"Syamei":"退職商事","Nissu":21,"Jikan":168,"Sikyubi":25,"SikyuKbn":0,"KoyRitu":0.55,
 "KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15}'
for k in 1 2 3 4 5; do
    echo "{$kihon,\"Syain\":[{\"slot\":1,\"Simei\":\"退職　一郎\",\"UniqueKey\":\"k1\",\"Keitai\":1,\"Chingin1\":300000,\"MailAdrs\":\"ichiro@example.jp\"},
     {\"slot\":2,\"Simei\":\"在職　二子\",\"UniqueKey\":\"k2\",\"Keitai\":1,\"Chingin1\":250000}]}" |
        run period import --year 2026 --period $k >/dev/null || fail "import $k"
    run calc --year 2026 --period $k --save >/dev/null || fail "calc $k"
done
# The address the slip shows is the one of 1 January of the next year (the year-end payees').
echo '{"Company":{"Address":"東京都千代田区1-1","Tel":"03-1234-5678"},
 "Municipalities":[{"Code":"131016","Name":"千代田区"}],
 "Employees":[{"UniqueKey":"k1","Hired":"2016-04-01","Post":"課長","Address":"東京都千代田区2-2",
  "Municipality":"131016"}]}' |
    run yearend payees --year 2026 --save >/dev/null || fail "payees"

# An unknown employee is refused naming Key; nothing is saved.
refuse save "${e1/\"k1\"/\"zz\"}" 'Key'
run retirement list --year 2026 >"$base/l.json" || fail "list"
check "$base/l.json" "d" "[]"

echo "${e1%\}},\"Confirmed\":false}" | run retirement save --json >"$base/s.json" || fail "save e1"
check "$base/s.json" "(d['IncomeTax'], d['Confirmed'], d['Category'], len(d['Steps']) > 5)" "(186332, False, 'General', True)"
# Merge: the amount changes, the 申告書 and the draft flag are kept; then the draft is confirmed.
echo '{"Key":"k1","PaidOn":"2026-05-31","Amount":6000000}' | run retirement save >/dev/null || fail "merge amount"
run retirement list --year 2026 >"$base/l.json" || fail "list"
check "$base/l.json" "[(p['Amount'], p['Declaration']['From'], p['Taxable'], p['IncomeTax'], p['Confirmed']) for p in d]" \
    "[(6000000, '2016-04-01', 800000, 40840, False)]"
echo '{"Key":"k1","PaidOn":"2026-05-31","Amount":10000000,"Confirmed":true}' | run retirement save >/dev/null || fail "confirm"
# null clears: the 申告書 withdrawn gives route 3 (the 住民税 then needs the service dates).
echo '{"Key":"k1","PaidOn":"2026-05-31","Declaration":null}' | run retirement save 2>"$base/err" >/dev/null
[ $? -eq 2 ] && grep -q Service "$base/err" || fail "declaration cleared without service: $(cat "$base/err")"
run retirement list --year 2026 >"$base/l.json" || fail "list"
check "$base/l.json" "[(p['Route'], p['IncomeTax'], p['Municipality'], p['Confirmed']) for p in d]" \
    "[('1-1', 186332, None, True)]"

# The slip holds the stored figures.
run retirement slip --key k1 --year 2026 --json >"$base/slip.json" || fail "slip"
check "$base/slip.json" "(d['Name'] == '退職　一郎', d['Rows']['1-1'], d['Deduction'], d['Years'], d['Hired'], d['Retired'], d['Address'])" \
    "(True, {'Payment': 10000000, 'IncomeTax': 186332, 'MunicipalTax': 168000, 'PrefecturalTax': 112000}, 4400000, 11, '2016-04-01', '2026-05-31', '東京都千代田区2-2')"
check "$base/slip.json" "(d['Rows']['3']['Payment'], d['Payer']['Name'], d['Payer']['Tel'], d['TaxLabel'])" \
    "(0, '退職商事', '03-1234-5678', '所得税及び復興特別所得税')"
run retirement slip --key k2 --year 2026 --json >/dev/null 2>&1; [ $? -eq 1 ] || fail "slip without payment"
run retirement slip --key zz --year 2026 --json >/dev/null 2>&1; [ $? -eq 2 ] || fail "slip of an unknown key"

# The month's withholding figures: salary run 5 (paid 25 May), a bonus paid 20 May and the
# 退職金 of 31 May, each row the sum of what was saved.
echo "{\"Head\":{\"SikyuM\":[5,0,0],\"SikyuD\":[20,0,0]},$kihon,\"Syain\":[{\"slot\":1,\"Simei\":\"退職　一郎\",\"UniqueKey\":\"k1\",\"Keitai\":1},
  {\"slot\":2,\"Simei\":\"在職　二子\",\"UniqueKey\":\"k2\",\"Keitai\":1}],
  \"Sikyu\":[{\"slot\":1,\"Kihonkyu\":400000},{\"slot\":2,\"Kihonkyu\":300000}]}" |
    run period import --year 2026 --period 13 >/dev/null || fail "import bonus"
run calc --year 2026 --period 13 --save >/dev/null || fail "calc bonus"
run period export --year 2026 --period 5 >"$base/p5.json" || fail "export 5"
run period export --year 2026 --period 13 >"$base/p13.json" || fail "export 13"
sums() { python3 -c "import json; d=json.load(open('$1')); print((sum(1 for s in d['Sikyu'] if s['KazeiTotal']), sum(s['KazeiTotal'] for s in d['Sikyu']), sum(k['Syotoku'] for k in d['Koujo'])))"; }
run report withholdingpay --year 2026 --month 5 --json >"$base/w.json" 2>/dev/null || fail "withholdingpay"
check "$base/w.json" "[(r['People'], r['Paid'], r['Tax']) for r in d['Rows'] if r['Kind']=='Salary'][0]" "$(sums "$base/p5.json")"
check "$base/w.json" "[(r['People'], r['Paid'], r['Tax']) for r in d['Rows'] if r['Kind']=='Bonus'][0]" "$(sums "$base/p13.json")"
check "$base/w.json" "[(r['People'], r['Paid'], r['Tax']) for r in d['Rows'] if r['Kind']=='Retirement'][0]" "(1, 10000000, 186332)"
check "$base/w.json" "d['Total'] == sum(r['Tax'] for r in d['Rows'] if r['Kind'] != 'Excess') - sum(r['Tax'] for r in d['Rows'] if r['Kind'] == 'Excess')" "True"
# The half-year of the 納期の特例 holds the same May figures among January to June.
run report withholdingpay --year 2026 --half 1 --json >"$base/h.json" 2>/dev/null || fail "withholdingpay half"
check "$base/h.json" "[r['Tax'] for r in d['Rows'] if r['Kind']=='Retirement'][0]" "186332"
run report withholdingpay --year 2026 --month 4 --json >"$base/w4.json" 2>/dev/null || fail "withholdingpay 4"
check "$base/w4.json" "[r['People'] for r in d['Rows'] if r['Kind'] in ('Bonus', 'Retirement')]" "[0, 0]"
run report withholdingpay --year 2026 --month 5 --half 1 --json >/dev/null 2>&1; [ $? -eq 2 ] || fail "month and half"
run report withholdingpay --year 2026 --month 5 --csv "$base/w.csv" >/dev/null || fail "withholdingpay csv"
iconv -f CP932 -t UTF-8 "$base/w.csv" | grep -q '^退職手当等,1,10000000,186332' || fail "csv: $(iconv -f CP932 -t UTF-8 "$base/w.csv")"

# The resident-tax payment list of May: the 退職金's 住民税 in the 退職所得分 of the municipality
# of its year's 1 January address (千代田区); April's list has no 退職所得分 columns.
# (The levying year 2026's municipality is the 1 January 2026 address; the payees' is 2027's.)
sqlite3 "$base/Data2/company.db" "INSERT OR REPLACE INTO employee_year (UniqueKey, Year, Municipality)
    VALUES ('k1', 2026, '131016');" || fail "sqlite3 municipality"
run report residentpay --year 2026 --period 5 --csv "$base/rp.csv" >/dev/null 2>&1 || fail "residentpay"
iconv -f CP932 -t UTF-8 "$base/rp.csv" | tr -d '\r' | grep -q '^131016,千代田区,,0,0,1,280000$' ||
    fail "residentpay: $(iconv -f CP932 -t UTF-8 "$base/rp.csv")"
run report residentpay --year 2026 --period 4 --csv "$base/rp4.csv" >/dev/null 2>&1 || fail "residentpay 4"
iconv -f CP932 -t UTF-8 "$base/rp4.csv" | head -1 | grep -q '退職所得分' && fail "April lists a 退職所得分"

# The e-filing record 316: refused while an item is missing (the 受給者's 個人番号, the payer's
# number), nothing written; written once they are there.
run retirement efile --year 2026 --out "$base/316.csv" >/dev/null 2>"$base/err"
[ $? -eq 2 ] || fail "efile without the numbers not refused"
grep -q 'item 38 (受給者の個人番号)' "$base/err" || fail "efile: $(cat "$base/err")"
[ -e "$base/316.csv" ] && fail "efile wrote a file with a problem"

# The slip's PDF holds every amount of the slip; the employee's copy no 個人番号, the tax
# office's copy the number from the year's declaration.
echo '{"MyNo":"123456789018"}' | run yearend declare --year 2026 --key k1 --save >/dev/null 2>&1 || fail "declare MyNo"
run retirement slip --key k1 --year 2026 --json >"$base/slip.json" || fail "slip with number"
check "$base/slip.json" "d['MyNo']" "123456789018"
if command -v pdftotext >/dev/null; then
    run report retirementslip --year 2026 --key k1 --pdf "$base/slip.pdf" >/dev/null || fail "slip pdf"
    pdftotext -layout "$base/slip.pdf" "$base/slip.txt" || fail "pdftotext"
    text=$(tr -d ' \n' <"$base/slip.txt")
    for v in $(python3 -c "import json; d=json.load(open('$base/slip.json')); print(' '.join(f'{v:,}' for r in d['Rows'].values() for v in r.values() if v) + ' ' + str(d['Deduction']//10000) + ' ' + str(d['Years']))"); do
        case "$text" in *"$v"*) ;; *) fail "the slip's PDF lacks $v" ;; esac
    done
    case "$text" in *123456789018*|*1234567890*) fail "the employee's copy shows the 個人番号" ;; esac
    run report retirementslip --year 2026 --key k1 --copy taxoffice --pdf "$base/tax.pdf" >/dev/null || fail "tax office copy"
    pdftotext "$base/tax.pdf" - | tr -d ' \n' | grep -q 123456789018 || fail "the tax office's copy lacks the 個人番号"
fi
echo '{"Company":{"HouNo":"1234567890123"}}' | run yearend payees --year 2026 --save >/dev/null || fail "payer's number"
# The addresses are typed with half-width digits: written only with the offered replacements.
run retirement efile --year 2026 --out "$base/316.csv" >/dev/null 2>"$base/err"
[ $? -eq 2 ] && grep -q 'item 4 (' "$base/err" && grep -q -- '--replace' "$base/err" || fail "efile half-width: $(cat "$base/err")"
run retirement efile --year 2026 --replace --out "$base/316.csv" >"$base/out" 2>"$base/err" || fail "efile: $(cat "$base/err")"
grep -q '^records: 1$' "$base/out" || fail "efile: $(cat "$base/out")"
iconv -f CP932 -t UTF-8 "$base/316.csv" >"$base/316.txt" || fail "efile is not CP932"
python3 - "$base/316.txt" <<'PY' || fail "efile record: $(cat "$base/316.txt")"
import sys
raw = open(sys.argv[1], newline='').read()
assert raw.endswith('\r\n') and raw.count('\r\n') == 1, repr(raw)
f = raw[:-2].split(',')
assert len(f) == 38, len(f)
assert f[0] == '316' and f[3].startswith('東京都千代田区') and f[4] == '退職商事', f[:6]
assert all(ord(ch) > 0x7f for ch in f[3] + f[11]), (f[3], f[11])
assert f[10] == '08' and f[13] == '退職　一郎', (f[10], f[13])
assert f[14:18] == ['10000000', '186332', '168000', '112000'], f[14:18]
assert f[18:26] == [''] * 8, f[18:26]
assert f[26:28] == ['440', '11'], f[26:28]
assert f[28:34] == ['28', '04', '01', '08', '05', '31'], f[28:34]
assert f[36] == '1234567890123' and f[37] == '0123456789018', f[36:]
PY

# Mail: the employee's copy only once consent is recorded; the PDF inside holds the slip's
# amounts and no 個人番号.
mail() { run mail retirementslip --year 2026 --all --eml "$base/mail" --date 'Mon, 14 Dec 2026 09:30:00 +0900' 2>&1; }
out=$(mail) || fail "mail retirementslip: $out"
[ "$out" = "skipped: 退職　一郎 <ichiro@example.jp>: 電子交付の同意が登録されていません" ] || fail "mail without consent said: $out"
echo '{"Employees":[{"UniqueKey":"k1","EDelivery":"2026-06-01"}]}' | run yearend payees --year 2026 --save >/dev/null || fail "consent"
out=$(mail) || fail "mail retirementslip: $out"
eml="$base/mail/令和8年分退職所得の源泉徴収票[退職　一郎].eml"
[ "$out" = "written: $eml (退職　一郎 <ichiro@example.jp>)" ] || fail "mail said: $out"
[ "$(stat -c %a "$eml")" = 600 ] || fail "the message is not 0600"
python3 - "$eml" "$base/mailed.pdf" <<'PY' || fail "the mail parser disagrees"
import email, email.policy, sys
msg = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
assert msg['To'] == 'ichiro@example.jp', msg['To']
assert str(msg['Subject']) == '令和8年分 退職所得の源泉徴収票', msg['Subject']
parts = list(msg.iter_attachments())
assert len(parts) == 1 and parts[0].get_content_type() == 'application/pdf', parts
open(sys.argv[2], 'wb').write(parts[0].get_content())
PY
if command -v pdftotext >/dev/null; then
    text=$(pdftotext "$base/mailed.pdf" - | tr -d ' \n')
    case "$text" in *10,000,000*) ;; *) fail "the mailed slip lacks its payment" ;; esac
    case "$text" in *123456789018*) fail "the mailed slip shows the 個人番号" ;; esac
fi

# Backup and restore carry the payments with the database.
bk=$(mktemp -d)
run company rename - 退職商事 >/dev/null || fail "the company's name (the settings file a backup needs)"
trap 'rm -rf "$bk"; [ -n "${KEEP:-}" ] || rm -rf "$base"' EXIT
run backup "$bk/backup" >/dev/null || fail "backup"
echo "$e5" | run retirement save >/dev/null || fail "save e5"
run restore "$bk/backup" --yes >/dev/null || fail "restore"
run retirement list --year 2026 >"$base/l.json" || fail "list after restore"
check "$base/l.json" "[(p['PaidOn'], p['IncomeTax']) for p in d]" "[('2026-05-31', 186332)]"
echo ok
