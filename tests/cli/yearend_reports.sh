#!/usr/bin/env bash
# The year-end outputs end to end: report yearend (年末調整一覧) and report withholdingbook
# (源泉徴収簿) of a company whose year is settled in the December salary, as PDF, drawing
# operations, CSV and workbook; the figures printed are those of yearend calc.
set -u
cli=$1
base=${KEEP:-$(mktemp -d)}
[ -n "${KEEP:-}" ] || trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
val() { python3 -c "import json,sys; d=json.load(open('$1')); E={e['Slot']:e for e in d.get('Employees',[])}; print($2)"; }
yen() { python3 -c "print(f'{abs(int(\"$1\")):,}')"; }

kihon='"Kihon":{"Syamei":"年調商事","Nissu":21,"Jikan":168,"Sikyubi":25,"SikyuKbn":0,"KoyRitu":0.55,
 "KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15}'
syain='"Syain":[
 {"slot":1,"Simei":"山田　太郎","UniqueKey":"k1","Keitai":1,"Chingin1":300000,"Kenkou":true,
  "KenhoRyo":14775,"NenHoken":true,"KoseiRyo":27450,"Koyou":true,"Sinzoku":1,"Tanjobi":19800101},
 {"slot":2,"Simei":"鈴木　花子","UniqueKey":"k2","Keitai":1,"Chingin1":250000,"Kenkou":true,
  "KenhoRyo":12805,"NenHoken":true,"KoseiRyo":23790,"Koyou":true}]'
for k in 1 2 3 4 5 6 7 8 9 10 11 12; do
    echo "{$kihon,$syain}" | "$cli" --base "$base" period import --year 2026 --period $k >/dev/null ||
        fail "import $k"
    "$cli" --base "$base" calc --year 2026 --period $k --save >/dev/null || fail "calc $k"
done
echo '{"Spouse":{"Name":"山田　花子","Birth":"1982-02-03","Income":0},
 "Insurance":{"LifeNew":80000,"Earthquake":20000}}' |
    "$cli" --base "$base" yearend declare --year 2026 --slot 1 --save >/dev/null || fail "declare"

# Before settling: every difference unsettled.
"$cli" --base "$base" report yearend --year 2026 --csv "$base/before" >/dev/null || fail "csv before"
[ -f "$base/before.csv" ] || fail "the .csv extension not added"
iconv -f CP932 -t UTF-8 "$base/before.csv" | grep -q "^1,山田　太郎,.*,未精算," || fail "unsettled not said"

"$cli" --base "$base" yearend settle --year 2026 --period 12 --save >/dev/null || fail "settle"
"$cli" --base "$base" yearend calc --year 2026 --json >"$base/c.json" || fail "calc"

# The list's CSV holds calc's figures, row by row, and the month's refunds against its tax.
"$cli" --base "$base" report yearend --year 2026 --csv "$base/list.csv" >/dev/null || fail "list csv"
iconv -f CP932 -t UTF-8 "$base/list.csv" >"$base/list.txt" || fail "list not CP932"
for s in 1 2; do
    line="$s,$(val "$base/c.json" "E[$s]['Simei']"),$(val "$base/c.json" "E[$s]['Pay']"),$(val "$base/c.json" "E[$s]['TaxWithheld']"),$(val "$base/c.json" "E[$s]['AnnualTax']"),$(val "$base/c.json" "E[$s]['Difference']"),令和8年 12月分給与 省略しない,"
    grep -qF "$line" "$base/list.txt" || fail "list line $s: want $line in $(cat "$base/list.txt")"
done
grep -qF ",合計,$(val "$base/c.json" "d['Totals']['Pay']"),$(val "$base/c.json" "d['Totals']['TaxWithheld']"),$(val "$base/c.json" "d['Totals']['AnnualTax']")," "$base/list.txt" ||
    fail "totals: $(cat "$base/list.txt")"
refunds=$(val "$base/c.json" "d['Totals']['Refunds']")
grep -q "^2026-12,,[0-9]*,0,$refunds," "$base/list.txt" || fail "December's refunds: $(cat "$base/list.txt")"

# The PDF of the list and of one book: pdftotext finds calc's figures.
"$cli" --base "$base" report yearend --year 2026 --pdf "$base/list.pdf" | grep -q "pages: 1" || fail "list pdf"
pdftotext -layout "$base/list.pdf" "$base/list.pdf.txt" || fail "pdftotext list"
grep -q "年末調整一覧" "$base/list.pdf.txt" || fail "list title"
for key in Pay AnnualTax Difference; do
    grep -qF "$(yen "$(val "$base/c.json" "E[2]['$key']")")" "$base/list.pdf.txt" || fail "list pdf: E[2] $key"
done
"$cli" --base "$base" report withholdingbook --year 2026 --slot 1 --pdf "$base/book.pdf" >/dev/null || fail "book pdf"
pdftotext -layout "$base/book.pdf" "$base/book.txt" || fail "pdftotext book"
for key in Pay TaxWithheld PayIncome SpouseDeduction LifeInsurance BasicDeduction DeductionsTotal \
    TaxableIncome ComputedTax AnnualTax; do
    grep -qF "$(yen "$(val "$base/c.json" "E[1]['$key']")")" "$base/book.txt" || fail "book pdf: $key"
done
grep -q "山田 *太郎" "$base/book.txt" || fail "book name"
grep -q "差引超過額" "$base/book.txt" || fail "book: ㉗"

# Every employee: one sheet each; a workbook with a sheet each; a slot nobody holds refused.
"$cli" --base "$base" report withholdingbook --year 2026 --all --ops "$base/all.ops" | grep -q "pages: 2" ||
    fail "two books"
grep -c '^page ' "$base/all.ops" | grep -qx 2 || fail "ops pages"
"$cli" --base "$base" report withholdingbook --year 2026 --xlsx "$base/books.xlsx" >/dev/null || fail "xlsx"
unzip -l "$base/books.xlsx" | grep -c "xl/worksheets/sheet[0-9]*.xml" | grep -qx 2 || fail "two sheets"
[ "$(stat -c %a "$base/books.xlsx")" = 600 ] || fail "xlsx mode"
"$cli" --base "$base" report withholdingbook --year 2026 --slot 9 --ops - 2>"$base/err" >/dev/null
[ $? -eq 2 ] || fail "slot 9 not refused"
grep -q "slot 9" "$base/err" || fail "slot 9: $(cat "$base/err")"
"$cli" --base "$base" report yearend --year 2026 --period 12 --ops - 2>/dev/null >/dev/null &&
    fail "--period taken"
# A year without its file is refused.
"$cli" --base "$base" report yearend --year 2025 --ops - 2>"$base/err" >/dev/null && fail "2025 reported"
grep -q "2025" "$base/err" || fail "2025: $(cat "$base/err")"
echo "yearend_reports: ok"
