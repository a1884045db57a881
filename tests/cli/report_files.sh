#!/usr/bin/env bash
# The report files as a user gets them, for employees whose names are hostile to files and
# spreadsheets: wage ledgers as CSV files (one per employee, all in the chosen folder) and a
# workbook, the monthly list as CSV and workbook (the same cells, no formulas), the denomination
# table's pieces, the grand total's net pay; all equal to what calc computes. Exits 77 when
# pdftotext or LibreOffice is missing, after every other check has run.
set -u
cli=$1
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
report() { "$cli" --base "$base" report "$@"; }
command -v unzip >/dev/null || fail "unzip is not installed"

# Names with a comma, quotes, formula starts, a slash, and one name twice; slot 7 retired at the
# end of April, slot 8 empty. Slots 1, 2, 5, 7 and 9 are paid in cash; May differs from April.
company='"Kihon":{"Syamei":"テスト商事","Nissu":21,"Jikan":168,"Sikyubi":25,"KoyRitu":0.5,"KenRitu":4.955,"KaiRitu":0.81,"NenRitu":9.15},
"Syain":[
 {"slot":1,"Simei":"a,b","UniqueKey":"260101_090001","Keitai":1,"Chingin1":245000,"Chingin2":1990,"Genkin":true,
  "Koyou":true,"Kenkou":true,"KenhoRyo":11880,"NenHoken":true,"KoseiRyo":21960,"Juumin":10000,"Sinzoku":1},
 {"slot":2,"Simei":"\"q\"","UniqueKey":"260101_090002","Keitai":2,"Chingin1":9000,"Koyou":true,"Genkin":true},
 {"slot":3,"Simei":"=1+1","UniqueKey":"260101_090003","Keitai":3,"Chingin1":1029,"Koyou":true,"Zeigaku":1},
 {"slot":4,"Simei":"-x","UniqueKey":"260101_090004","Keitai":1,"Chingin1":187654,"Koyou":true},
 {"slot":5,"Simei":"山田/営業","UniqueKey":"260101_090005","Keitai":1,"Chingin1":312345,"Genkin":true,"Juumin":8700},
 {"slot":6,"Simei":"同名　太郎","UniqueKey":"260101_090006","Keitai":1,"Chingin1":200000},
 {"slot":7,"Simei":"退職　七郎","UniqueKey":"260101_090007","Keitai":1,"Chingin1":230000,"Genkin":true,"TaiYMD":"260430"},
 {"slot":9,"Simei":"同名　太郎","UniqueKey":"260101_090009","Keitai":1,"Chingin1":210000,"Genkin":true}]'
kintai() { # overtime of slot 1, hours of slot 3
    echo "\"Kintai\":[{\"slot\":1,\"SyukkinNissu\":21,\"ZangyoJikan\":$1},{\"slot\":2,\"SyukkinNissu\":20},
 {\"slot\":3,\"JitudoJikan\":$2},{\"slot\":4},{\"slot\":5},{\"slot\":6},{\"slot\":7},{\"slot\":9}]"
}
echo "{$company,$(kintai 10.25 120.5)}" | "$cli" --base "$base" period import --year 2026 --period 4 ||
    fail "import April"
echo "{$company,$(kintai 3.5 97.75)}" | "$cli" --base "$base" period import --year 2026 --period 5 ||
    fail "import May"
for k in 4 5; do
    "$cli" --base "$base" calc --year 2026 --period $k --save >"$base/calc$k.json" || fail "calc $k"
done
# What calc gives for May: slot, name, net pay, cash, retired; one line each.
python3 - "$base/calc5.json" >"$base/may.tsv" <<'PY' || fail "reading calc's figures"
import json, sys
d = json.load(open(sys.argv[1]))
net = {e['slot']: e['SasihikiSikyu'] for e in d['NetPay']}
for e in d['Syain']:
    print(e['slot'], e['Simei'], net[e['slot']], int(bool(e.get('Genkin'))),
          int(bool(e.get('TaiYMD', '').strip())), sep='\t')
PY
[ "$(wc -l <"$base/may.tsv")" -eq 8 ] || fail "calc's employees: $(cat "$base/may.tsv")"
cmp -s "$base/calc4.json" "$base/calc5.json" && fail "April and May are the same"

# Wage ledgers as CSV: one file per employee (retired too) beside the chosen name, which itself
# is not written; nothing else anywhere, no folder made.
mkdir "$base/out" "$base/t"
tree() { find "$base" -path "$base/t" -prune -o -print | LC_ALL=C sort; }
tree >"$base/t/before.txt"
report ledger --year 2026 --all --csv "$base/out/給与台帳.csv" >"$base/t/written.txt" ||
    fail "ledger csv: $(cat "$base/t/written.txt")"
tree >"$base/t/after.txt"
LC_ALL=C comm -13 "$base/t/before.txt" "$base/t/after.txt" | grep -v "^$base/out/[^/]*\.csv\$" &&
    fail "ledger csv wrote outside the chosen folder (lines above)"
find "$base/out" -mindepth 1 -not -type f | grep . && fail "ledger csv made something other than files"
python3 - "$base/may.tsv" "$base/out" "$base/t/written.txt" <<'PY' || fail "ledger csv files"
import csv, io, os, sys
may = {int(l.split('\t')[0]): l.rstrip('\n').split('\t') for l in open(sys.argv[1], encoding='utf-8')}
out = sys.argv[2]
expected = ['01a,b_給与台帳.csv', '02_q__給与台帳.csv', '03=1+1_給与台帳.csv', '04-x_給与台帳.csv',
            '05山田_営業_給与台帳.csv', '06同名　太郎_給与台帳.csv', '07退職　七郎_給与台帳.csv',
            '09同名　太郎_給与台帳.csv']
files = sorted(os.listdir(out))
bad = lambda m: sys.exit('FAIL: ' + m)
if files != expected:
    bad(f'files {files}, expected {expected}')
written = [l[len('written: '):].rstrip('\n') for l in open(sys.argv[3], encoding='utf-8')]
if written != [os.path.join(out, f) for f in expected]:
    bad(f'written lines {written}')
for f in files:
    path = os.path.join(out, f)
    if os.stat(path).st_mode & 0o777 != 0o600:
        bad(f'{f}: mode {oct(os.stat(path).st_mode & 0o777)}, expected 0600')
    raw = open(path, 'rb').read()
    if not raw.endswith(b'\r\n') or raw.count(b'\n') != raw.count(b'\r\n'):
        bad(f'{f}: lines do not all end with CR LF')
    rows = list(csv.reader(io.StringIO(raw.decode('cp932'), newline='')))
    head = rows[0]
    if len(head) != 17 or head[5] != '５月給与' or head[16] != '合計':
        bad(f'{f}: heading {head}')
    for r in rows[1:]:
        # A data line ends with a comma: one empty cell more than the heading.
        if len(r) != len(head) + 1 or r[-1] != '':
            bad(f'{f}: row of {len(r)} cells against a heading of {len(head)}: {r}')
    net = [r for r in rows if r[0] == '差引支給額']
    want = may[int(f[:2])][2]
    if len(net) != 1 or net[0][5] != want:
        bad(f'{f}: 差引支給額 {net}, calc gives {want} in May')
PY

# Wage ledgers as one workbook: a sheet per employee, names unique (the two 同名 too), no
# formulas, nothing but the workbook written.
mkdir "$base/wb"
report ledger --year 2026 --all --xlsx "$base/wb/l.xlsx" >/dev/null || fail "ledger xlsx"
[ "$(ls "$base/wb")" = l.xlsx ] || fail "ledger xlsx wrote $(ls "$base/wb")"
unzip -q "$base/wb/l.xlsx" -d "$base/wb/x" || fail "ledger xlsx does not unzip"
python3 - "$base/wb/x/xl/workbook.xml" <<'PY' || fail "ledger sheet names"
import sys, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
names = [s.get('name') for s in ET.parse(sys.argv[1]).getroot().find('m:sheets', ns)]
if len(names) != 8 or len({n.casefold() for n in names}) != 8:
    sys.exit(f'FAIL: sheet names {names}')
bad = [n for n in names if len(n) > 31 or any(c in n for c in '[]:*?/\\')]
if bad:
    sys.exit(f'FAIL: sheet names a spreadsheet refuses: {bad}')
PY
grep -l '<f[ />]' "$base"/wb/x/xl/worksheets/*.xml && fail "a ledger sheet holds a formula"

# Monthly list of May as CSV and as a workbook.
report monthly --year 2026 --period 5 --csv "$base/m.csv" >/dev/null || fail "monthly csv"
report monthly --year 2026 --period 5 --xlsx "$base/m.xlsx" >/dev/null || fail "monthly xlsx"
python3 - "$base/may.tsv" "$base/m.csv" <<'PY' || fail "monthly csv"
import csv, io, sys
may = [l.rstrip('\n').split('\t') for l in open(sys.argv[1], encoding='utf-8')]
raw = open(sys.argv[2], 'rb').read()
bad = lambda m: sys.exit('FAIL: ' + m)
if not raw.endswith(b'\r\n') or raw.count(b'\n') != raw.count(b'\r\n'):
    bad('lines do not all end with CR LF')
rows = list(csv.reader(io.StringIO(raw.decode('cp932'), newline='')))
want = ['', 'a,b', '"q"', "'=1+1", "'-x", '山田/営業', '同名　太郎', '同名　太郎', '合 計(7名)', '']
if rows[0] != want:
    bad(f'heading {rows[0]}, expected {want}')
for r in rows:
    if len(r) != len(want):
        bad(f'row of {len(r)} cells: {r}')
    if r[0] and r[-2] != '' and int(r[-2]) != sum(int(c) for c in r[1:-2]):
        bad(f'total {r[-2]} is not the sum of {r[1:-2]} on {r[0]}')
net = [r for r in rows if r[0] == '差引支給額']
active = [e[2] for e in may if e[4] == '0']
if len(net) != 1 or net[0][1:-2] != active:
    bad(f'差引支給額 {net}, calc gives {active}')
PY
unzip -q "$base/m.xlsx" -d "$base/mx" || fail "monthly xlsx does not unzip"
grep -l '<f[ />]' "$base"/mx/xl/worksheets/*.xml && fail "the monthly sheet holds a formula"

# Grand total of the year: May's net pay is that of the employees who have not retired.
report grandtotal --year 2026 --csv "$base/g.csv" >/dev/null || fail "grandtotal csv"
python3 - "$base/may.tsv" "$base/g.csv" <<'PY' || fail "grand total"
import csv, io, sys
may = [l.rstrip('\n').split('\t') for l in open(sys.argv[1], encoding='utf-8')]
rows = list(csv.reader(io.StringIO(open(sys.argv[2], 'rb').read().decode('cp932'), newline='')))
col = rows[0].index('５月給与')
net = [r for r in rows if r[0] == '差引支給額']
want = sum(int(e[2]) for e in may if e[4] == '0')
if len(net) != 1 or int(net[0][col]) != want:
    sys.exit(f'FAIL: 差引支給額 {net} in column {col}, expected {want} in May')
PY

# Errors: the resident tax list is refused in a bonus run, a grand total has no pages.
echo "{\"Head\":{\"SikyuM\":[7,0,0],\"SikyuD\":[10,0,0]},$company,\"Sikyu\":[{\"slot\":1,\"Kihonkyu\":500000}]}" |
    "$cli" --base "$base" period import --year 2026 --period 13 || fail "import bonus"
report residenttax --year 2026 --period 13 --ops "$base/r.txt" >/dev/null 2>"$base/err.txt" &&
    fail "resident tax list of a bonus run"
grep -q 'residenttax: .' "$base/err.txt" || fail "no message for the bonus run's resident tax list"
[ ! -e "$base/r.txt" ] || fail "the refused resident tax list was written"
report grandtotal --year 2026 --ops "$base/g.txt" >/dev/null 2>"$base/err.txt"
rc=$?
[ $rc -eq 2 ] || fail "grandtotal --ops exited $rc: $(cat "$base/err.txt")"
[ ! -e "$base/g.txt" ] || fail "grandtotal --ops wrote a file"

missing=
# Denomination table of May: each cash employee (not the retired one) on a row of the pieces
# that make up calc's net pay, largest first, without the 2,000-yen note.
if command -v pdftotext >/dev/null; then
    report denomination --year 2026 --period 5 --pdf "$base/d.pdf" >/dev/null || fail "denomination pdf"
    pdftotext -layout "$base/d.pdf" "$base/d.txt" || fail "pdftotext"
    python3 - "$base/may.tsv" "$base/d.txt" <<'PY' || fail "denomination rows"
import sys
may = [l.rstrip('\n').split('\t') for l in open(sys.argv[1], encoding='utf-8')]
text = open(sys.argv[2], encoding='utf-8').read()
rows = {}
for line in text.splitlines():
    t = line.split()
    if len(t) > 11 and t[-1].replace(',', '').isdigit():
        rows.setdefault(''.join(t[:-11]), []).append(t[-11:])
want = {}
for slot, name, net, cash, retired in may:
    if cash == '1' and retired == '0':
        n, counts = int(net), []
        for piece in (10000, 5000, 2000, 1000, 500, 100, 50, 10, 5, 1):
            if piece == 2000:
                counts.append('-')
                continue
            counts.append(str(n // piece))
            n %= piece
        want.setdefault(name.replace('　', '').replace(' ', ''), []).append(counts + [f'{int(net):,}'])
rows.pop('合計', None)
if rows != want:
    sys.exit(f'FAIL: rows {rows}\n  expected {want}\n{text}')
PY
else
    missing="$missing pdftotext"
fi

# Each workbook as LibreOffice reads it (its first sheet) holds the CSV file's cells: numbers as
# numbers (amounts shown with separators), formula-like names as the text itself (the ' the CSV file puts before them is not in
# the workbook, where the cell is a string); empty cells at the end of a line are not compared
# (the CSV line's last comma, the sheet's used range).
if command -v soffice >/dev/null; then
    mkdir "$base/home" "$base/lo"
    same_cells() { # CSV file, workbook, its unzipped xl folder
        rm -rf "$base/lo"/*
        HOME="$base/home" soffice --headless --convert-to csv:"Text - txt - csv (StarCalc)":44,34,76 \
            --outdir "$base/lo" "$2" >"$base/lo.txt" 2>&1 || fail "soffice: $(cat "$base/lo.txt")"
        python3 - "$1" "$base/lo/$(basename "${2%.xlsx}").csv" "$3" <<'PY2' || fail "workbook $2 against $1"
import csv, io, sys, xml.etree.ElementTree as ET
bad = lambda m: sys.exit('FAIL: ' + m)
ours = list(csv.reader(io.StringIO(open(sys.argv[1], 'rb').read().decode('cp932'), newline='')))
lo = list(csv.reader(open(sys.argv[2], encoding='utf-8', newline='')))
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
types = {c.get('r'): c.get('t') for c in ET.parse(sys.argv[3] + '/worksheets/sheet1.xml').iter(f'{{{ns["m"]}}}c')}
def number(s):
    # An amount shows its thousands separators (#,##0) where LibreOffice writes it as shown.
    try:
        return float(s.replace(',', '') if s.replace(',', '').lstrip('-').isdigit() else s)
    except ValueError:
        return None
def trimmed(row):
    while row and row[-1] == '':
        row = row[:-1]
    return row
def column(j):
    return ('' if j < 26 else 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'[j // 26 - 1]) + 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'[j % 26]
if len(ours) != len(lo):
    bad(f'{len(lo)} rows in the workbook, {len(ours)} in the CSV file')
for i, (a, b) in enumerate(zip(ours, lo)):
    a, b = trimmed(a), trimmed(b)
    if len(a) != len(b):
        bad(f'row {i + 1}: {a} against {b}')
    for j, (x, y) in enumerate(zip(a, b)):
        ref = column(j) + str(i + 1)
        if x[:1] == "'" and x[1:2] in ('=', '+', '-', '@'):
            if y != x[1:] or types.get(ref) not in ('s', 'inlineStr'):
                bad(f'{ref}: {y!r} (type {types.get(ref)}) in the workbook, {x!r} in the CSV file')
        elif number(x) is not None:
            if number(y) != number(x) or types.get(ref) not in (None, 'n'):
                bad(f'{ref}: {y!r} (type {types.get(ref)}) in the workbook, {x!r} in the CSV file')
        elif x != y:
            bad(f'{ref}: {y!r} in the workbook, {x!r} in the CSV file')
PY2
    }
    same_cells "$base/m.csv" "$base/m.xlsx" "$base/mx/xl"
    # The ledger workbook's first sheet is the first employee's file.
    same_cells "$base/out/01a,b_給与台帳.csv" "$base/wb/l.xlsx" "$base/wb/x/xl"
    # The grand total now holds the summer bonus imported above as well.
    report grandtotal --year 2026 --csv "$base/g2.csv" >/dev/null || fail "grandtotal csv"
    report grandtotal --year 2026 --xlsx "$base/g2.xlsx" >/dev/null || fail "grandtotal xlsx"
    unzip -q "$base/g2.xlsx" -d "$base/gx" || fail "grand total xlsx does not unzip"
    same_cells "$base/g2.csv" "$base/g2.xlsx" "$base/gx/xl"
else
    missing="$missing soffice"
fi
if [ -n "$missing" ]; then
    echo "SKIP: not installed:$missing (the other checks passed)"
    exit 77
fi
echo ok
