#!/usr/bin/env bash
# The labour-insurance return of a year of saved runs (末締め翌月25日払い): a working officer, the
# president, a regular employee with commuting pay, an insured and an uninsured part-timer, a
# leaver; a bonus in July and one paid in April of the next year. The 集計表 rows equal the sums
# of the exported runs by closing month (the April 2026 payment of March's closing and the April
# 2027 bonus are other years'), and the return's figures follow from them. 退職金 are paid outside
# the runs, so nothing of them can enter.
set -u
cli=$1
base=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { "$cli" --base "$base" "$@"; }

kihon='"Kihon":{"Syamei":"年度更新商事","SikyuKbn":1,"Sikyubi":25,"Jigyo":true,"KoyRitu":0.5}'
syain() { # year period
    local left=""
    if [ "$1" -gt 2026 ] || [ "$2" -ge 10 ]; then left=',"TaiYMD":"080930"'; fi
    echo '"Syain":[
 {"slot":1,"Simei":"兼務　役員","UniqueKey":"K_OFFICER","Kubun":1,"Keitai":1,"Koyou":true,"Chingin1":400000},
 {"slot":2,"Simei":"社長","UniqueKey":"K_PRES","Kubun":1,"Keitai":1,"Koyou":false,"Chingin1":600000},
 {"slot":3,"Simei":"正社員","UniqueKey":"K_REG","Kubun":2,"Keitai":1,"Koyou":true,"Chingin1":280000,"Koutuhi0":12000,"SikUnit":2},
 {"slot":4,"Simei":"パート　加入","UniqueKey":"K_PART","Kubun":4,"Keitai":1,"Koyou":true,"Chingin1":120000},
 {"slot":5,"Simei":"学生","UniqueKey":"K_STUD","Kubun":5,"Keitai":1,"Koyou":false,"Chingin1":'$((50000 + 1000 * $2))'},
 {"slot":6,"Simei":"退職者","UniqueKey":"K_LEAVE","Kubun":2,"Keitai":1,"Koyou":true,"Chingin1":250000'"$left"'}]'
}
salary() { # year period
    echo "{$kihon,$(syain $1 $2)}" | run period import --year $1 --period $2 >/dev/null || fail "import $1/$2"
    run calc --year $1 --period $2 --save >/dev/null 2>&1 || fail "calc $1/$2"
}
for k in $(seq 3 12); do salary 2026 $k; done
for k in 1 2 3 4; do salary 2027 $k; done
# July bonus: the officer's 役員報酬 50,000 is not wages; the April 2027 bonus is next year's.
echo "{\"Head\":{\"SikyuM\":[7,0,0],\"SikyuD\":[10,0,0]},$kihon,$(syain 2026 7),
 \"Sikyu\":[{\"slot\":1,\"Kihonkyu\":300000,\"Yakuin\":50000},{\"slot\":3,\"Kihonkyu\":400000},
            {\"slot\":4,\"Kihonkyu\":100000},{\"slot\":6,\"Kihonkyu\":200000}]}" |
    run period import --year 2026 --period 13 >/dev/null || fail "import bonus"
run calc --year 2026 --period 13 --save >/dev/null 2>&1 || fail "calc bonus"
echo "{\"Head\":{\"SikyuM\":[4,0,0],\"SikyuD\":[10,0,0]},$kihon,$(syain 2027 4),
 \"Sikyu\":[{\"slot\":3,\"Kihonkyu\":500000}]}" |
    run period import --year 2027 --period 13 >/dev/null || fail "import bonus 2027"
run calc --year 2027 --period 13 --save >/dev/null 2>&1 || fail "calc bonus 2027"
for y in 2026 2027; do
    for k in 1 2 3 4 5 6 7 8 9 10 11 12 13; do
        run period export --year $y --period $k >"$base/run-$y-$k.json" 2>/dev/null || rm -f "$base/run-$y-$k.json"
    done
done

# The officer works for 300,000 a month of the 400,000; the others take their derived category.
run labourinsurance settings --fiscal 2026 >"$base/s0.json" || fail "settings"
python3 - "$base/s0.json" <<'PY' || fail "derived categories"
import json, sys
e = {x['Key']: x for x in json.load(open(sys.argv[1]))['Employees']}
want = {'K_OFFICER': 'OfficerWorker', 'K_PRES': 'Excluded', 'K_REG': 'Regular', 'K_PART': 'Regular',
        'K_STUD': 'Casual', 'K_LEAVE': 'Regular'}
assert {k: v['Category'] for k, v in e.items()} == want, e
assert not any(v['Stored'] for v in e.values())
PY
echo '{"Number":"13101123456000","Business":98,"DeclaredEstimate":200000,"Instalments":true,
 "Employees":[{"Key":"K_OFFICER","Category":"OfficerWorker","WorkerPart":300000}]}' |
    run labourinsurance settings --fiscal 2026 --save >"$base/s1.json" || fail "settings --save"

run labourinsurance summary --fiscal 2026 --json >"$base/sum.json" || fail "summary"
run labourinsurance return --fiscal 2026 --json >"$base/ret.json" || fail "return"
python3 - "$base" <<'PY' || fail "summary and return against the runs"
import json, os, sys
base = sys.argv[1]
cat = {'K_OFFICER': 'OfficerWorker', 'K_REG': 'Regular', 'K_PART': 'Regular', 'K_STUD': 'Casual',
       'K_LEAVE': 'Regular'}
def load(y, k):
    p = os.path.join(base, 'run-%d-%d.json' % (y, k))
    return json.load(open(p)) if os.path.exists(p) else None
def sums(d, bonus):
    out = dict(Regular=0, OfficerWorker=0, Casual=0, Insured=0, InsuredOfficer=0)
    keys = {s['slot']: s for s in d['Syain']}
    for p in d['Sikyu']:
        s = keys[p['slot']]
        c = cat.get(s['UniqueKey'])
        if c is None:
            continue
        w = p['SikyuTotal'] - (p['Yakuin'] if bonus else 0)
        if c == 'OfficerWorker' and not bonus:
            w = min(w, 300000)
        out[c] += w
        if s['Koyou']:
            out['InsuredOfficer' if c == 'OfficerWorker' else 'Insured'] += w
    return out
summary = json.load(open(os.path.join(base, 'sum.json')))
rows = summary['Rows']
months = [(2026, k) for k in range(4, 13)] + [(2027, k) for k in range(1, 4)]
assert [r['Month'] for r in rows[:12]] == ['%d-%02d' % m for m in months], rows
total = dict(Regular=0, OfficerWorker=0, Casual=0, Insured=0, InsuredOfficer=0)
for (y, k), r in zip(months, rows):
    want = sums(load(y, k), False)
    got = {c: r[c] for c in want}
    assert got == want, ((y, k), got, want)
    last = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][k - 1]
    assert r['Closing'] == '%d-%02d-%02d' % (y, k, last), r
    ny, nm = (y + 1, 1) if k == 12 else (y, k + 1)
    assert r['PayDate'] == '%d-%02d-25' % (ny, nm), r
    for c in total:
        total[c] += want[c]
# The commuting pay (tax-free) is in the regular employee's wages.
assert load(2026, 4)['Sikyu'][2]['Koutuhi0'] == 12000 and rows[0]['Regular'] >= 412000, rows[0]
# The leaver is paid until the September closing, nothing after.
assert rows[5]['Heads']['Regular'] == 3 and rows[6]['Heads']['Regular'] == 2, rows[5:7]
# One bonus row: July's; the April 2027 bonus belongs to the next year.
assert len(rows) == 13 and rows[12]['Bonus'] and rows[12]['PayDate'] == '2026-07-10', rows[12:]
want = sums(load(2026, 13), True)
assert {c: rows[12][c] for c in want} == want, (rows[12], want)
assert rows[12]['OfficerWorker'] == 300000
for c in total:
    total[c] += want[c]
t = summary['Totals']
assert {c: t[c] for c in total} == total, (t, total)
rosai = total['Regular'] + total['OfficerWorker'] + total['Casual']
koyou = total['Insured'] + total['InsuredOfficer']
assert summary['RosaiBase'] == rosai // 1000 * 1000 and summary['KoyouBase'] == koyou // 1000 * 1000
assert summary['Complete'], summary['Warnings']

r = json.load(open(os.path.join(base, 'ret.json')))
rb, kb = rosai // 1000 * 1000, koyou // 1000 * 1000
assert (r['Rosai']['Wages'], r['Rosai']['Rate'], r['Rosai']['Premium']) == (rb, 3, rb * 3 // 1000), r['Rosai']
assert (r['Koyou']['Wages'], r['Koyou']['Rate'], r['Koyou']['Premium']) == (kb, 13.5, kb * 135 // 10000), r['Koyou']
confirmed = r['Rosai']['Premium'] + r['Koyou']['Premium']
assert r['Confirmed'] == confirmed and r['Combined'] is None
assert r['General']['Premium'] == rb * 2 // 100000
assert r['Declared'] == 200000 and r['Difference'] == confirmed - 200000
est = r['Estimate']
assert est['Premium'] == confirmed and est['Rosai']['Provisional'] and r['Provisional']
inst = r['Instalments']
if confirmed >= 400000:
    share = confirmed // 3
    assert [i['Due'] for i in inst] == ['2027-07-12', '2027-11-01', '2028-01-31'], inst
    assert [i['Amount'] for i in inst] == [confirmed - 2 * share + r['Difference'] + r['General']['Premium'], share, share], inst
else:
    assert len(inst) == 1 and inst[0]['Amount'] == confirmed + r['Difference'] + r['General']['Premium'], inst
PY

# Text forms print.
run labourinsurance summary --fiscal 2026 | grep -q "令和8年度 賃金集計表" || fail "summary text"
run labourinsurance return --fiscal 2026 | grep -q "一般拠出金" || fail "return text"

# The report: the page as a PDF, the same rows as CSV and a workbook.
run report labourinsurance --fiscal 2026 --pdf "$base/li.pdf" >/dev/null || fail "report pdf"
[ -s "$base/li.pdf" ] || fail "no pdf"
run report labourinsurance --fiscal 2026 --csv "$base/li.csv" >/dev/null || fail "report csv"
iconv -f CP932 -t UTF-8 "$base/li.csv" | grep -q "^合計," || fail "csv has no totals: $(head -3 "$base/li.csv")"
run report labourinsurance --fiscal 2026 --xlsx "$base/li.xlsx" >/dev/null || fail "report xlsx"
[ -s "$base/li.xlsx" ] || fail "no workbook"
[ "$(stat -c %a "$base/li.csv")" = 600 ] || fail "csv mode"

# Refused: a business number with no rate, a number of 13 digits, an unknown employee, a
# worker part of someone who is no officer; nothing of them is stored.
bad() { # json
    echo "$1" | run labourinsurance settings --fiscal 2026 --save >/dev/null 2>"$base/err"
    [ $? -eq 2 ] || fail "accepted: $1"
}
bad '{"Business":12}'
grep -q "事業の種類 12" "$base/err" || fail "message: $(cat "$base/err")"
bad '{"Number":"1310112345600"}'
bad '{"Employees":[{"Key":"NOBODY","Category":"Casual"}]}'
bad '{"Employees":[{"Key":"K_REG","WorkerPart":1000}]}'
bad '{"Kind":"Fishing"}'
run labourinsurance settings --fiscal 2026 | python3 -c "
import json, sys; d = json.load(sys.stdin)
assert d['Business'] == 98 and d['Number'] == '13101123456000' and d['DeclaredEstimate'] == 200000, d" ||
    fail "a refused save changed the settings"
# A category set back to null is derived again.
echo '{"Employees":[{"Key":"K_OFFICER","Category":null}]}' | run labourinsurance settings --fiscal 2026 --save >/dev/null ||
    fail "clear category"
run labourinsurance settings --fiscal 2026 | python3 -c "
import json, sys; e = {x['Key']: x for x in json.load(sys.stdin)['Employees']}
assert not e['K_OFFICER']['Stored'] and e['K_OFFICER']['WorkerPart'] is None, e['K_OFFICER']" || fail "null category"
# A year without runs says so.
run labourinsurance summary --fiscal 2030 >/dev/null 2>&1; [ $? -eq 1 ] || fail "2030 summary"
echo ok
