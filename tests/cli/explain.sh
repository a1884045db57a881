#!/usr/bin/env bash
# explain against calc: every figure of the working is the one calc prints, for a monthly, a daily
# and an hourly employee, a summer bonus and a bonus tax exception; the tax line names its row.
set -u
cli=$1
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

kihon='"Kihon":{"Syamei":"テスト商事","Nissu":21,"Jikan":168,"KoyRitu":0.5,"KenRitu":4.955,"KaiRitu":0.81,"NenRitu":9.15}'
syain='"Syain":[
 {"slot":1,"Simei":"月給　一郎","UniqueKey":"260101_090001","Keitai":1,"Chingin1":245000,"Chingin2":1990,"Kekkin":11136,
  "Koyou":true,"Kenkou":true,"KenhoRyo":11880,"NenHoken":true,"KoseiRyo":21960,"Juumin":10000,"Juumin6":12000,
  "Sinzoku":1,"SikUnit":3,"Koutuhi0":10000},
 {"slot":2,"Simei":"日給　二郎","UniqueKey":"260101_090002","Keitai":2,"Chingin1":9000,"Yukyu":6900,"Koyou":true,"Zeigaku":1},
 {"slot":3,"Simei":"時給　花子","UniqueKey":"260101_090003","Keitai":3,"Chingin1":1029,"Koyou":true,"SikUnit":1,"Koutuhi0":450},
 {"slot":5,"Simei":"高給　五郎","UniqueKey":"260101_090005","Keitai":1,"Chingin1":2400000,"Sinzoku":2}]'
kintai='"Kintai":[{"slot":1,"SyukkinNissu":19,"KekkinNissu":2,"ZangyoJikan":10.25},
 {"slot":2,"SyukkinNissu":20,"YukyuNissu":1},{"slot":3,"SyukkinNissu":18,"JitudoJikan":291.69}]'
for k in 4 6; do
    echo "{$kihon,$syain,$kintai}" | "$cli" --base "$base" period import --year 2026 --period $k || fail "import $k"
done
"$cli" --base "$base" calc --year 2026 --period 6 --save >/dev/null || fail "calc June"
newcomer='{"slot":4,"Simei":"新人","UniqueKey":"260701_090004","Keitai":1,"Chingin1":200000}'
bonus="{\"Head\":{\"SikyuM\":[7,0,0],\"SikyuD\":[10,0,0]},$kihon,${syain%]},$newcomer],
 \"Sikyu\":[{\"slot\":1,\"Kihonkyu\":500000},{\"slot\":4,\"Kihonkyu\":100000},{\"slot\":5,\"Kihonkyu\":900000}]}"
echo "$bonus" | "$cli" --base "$base" period import --year 2026 --period 13 || fail "import bonus"

# Each step's value against calc's record field (array members numbered from 1), the net pay
# and an exception's proposed figure; every slot in use has a working with a net pay.
compare() { # period slots...
    local k=$1; shift
    "$cli" --base "$base" calc --year 2026 --period "$k" >"$base/calc$k.json" || fail "calc $k"
    for a in "$@"; do
        "$cli" --base "$base" explain --year 2026 --period "$k" --slot "$a" --json >"$base/x.json" ||
            fail "explain $k $a"
        python3 - "$base/calc$k.json" "$base/x.json" "$a" <<'PY' || fail "period $k slot $a"
import json, re, sys
calc, x, a = json.load(open(sys.argv[1])), json.load(open(sys.argv[2])), int(sys.argv[3])
S = {e['slot']: e for e in calc['Sikyu']}.get(a, {})
K = {e['slot']: e for e in calc['Koujo']}.get(a, {})
net = {e['slot']: e['SasihikiSikyu'] for e in calc['NetPay']}[a]
prop = {e['slot']: e['Proposed'] for e in calc.get('TaxExceptions', [])}
DEDUCTIONS = {'KenhoRyo', 'KoseiRyo', 'Kakekin', 'KoyouRyo', 'KaigoRyo', 'SyahoTotal', 'SyahoGo',
              'Syotoku', 'Juumin', 'Koujo', 'HendoKoujo', 'KoujoTotal', 'SyahoSantei', 'SyoyoRitu',
              'SienRyo'}
def field(rec, name):
    if name in rec: return rec[name]
    m = re.fullmatch(r'([A-Za-z]+?)([123])', name)
    if m and m.group(1) in rec and isinstance(rec[m.group(1)], list): return rec[m.group(1)][int(m.group(2)) - 1]
    return None
seen = set()
for s in x['steps']:
    it = s['item']; seen.add(it)
    if it == 'SasihikiSikyu': want = net
    elif it == 'Proposed': want = prop[a]
    else:
        deduction = re.sub(r'[123]$', '', it) in DEDUCTIONS
        want = field(K if deduction else S, it)
        if want is None: sys.exit(f"{it}: calc prints no such field")
    if s['value'] != want:
        sys.exit(f"{it}: explain {s['value']}, calc {want}")
    if not s['rule']: sys.exit(f"{it}: no rule")
for must in ('Kihonkyu', 'KazeiTotal', 'SikyuTotal', 'KenhoRyo', 'SyahoGo', 'Syotoku', 'KoujoTotal', 'SasihikiSikyu'):
    if must not in seen: sys.exit(f"no step for {must}")
if a in prop and 'Proposed' not in seen: sys.exit("no Proposed step")
PY
    done
}
compare 4 1 2 3 5
compare 6 1 2 3 5
compare 13 1 2 3 4 5

# A table set installed by an update for 2026 (here with the 2025 salary table, so that the tax
# differs) is the one explain uses, as calc does.
taxOf() { "$cli" --base "$base" explain --year 2026 --period 4 --slot 1 --item Syotoku --json |
          python3 -c 'import json, sys; print(json.load(sys.stdin)["steps"][0]["value"])'; }
shipped=$(taxOf) || fail "tax with the shipped tables"
tables=$(dirname "$cli")/tables
mkdir -p "$base/tables/2026"
cp "$tables/2026/"* "$base/tables/2026/"
cp "$tables/2025/税額表(給与).dat" "$base/tables/2026/"
echo "published 2026-06-01" >"$base/tables/2026/pack.txt"
compare 4 1 2 3 5
downloaded=$(taxOf) || fail "tax with the downloaded tables"
[ "$shipped" != "$downloaded" ] || fail "the downloaded set was not used: $shipped both times"
rm -r "$base/tables"

# The tax line names the row of the 2026 table, or the formula above it.
line=$("$cli" --base "$base" explain --year 2026 --period 4 --slot 1 --item Syotoku) || fail "--item"
[ "$(echo "$line" | wc -l)" -eq 1 ] || fail "--item printed more than one line: $line"
echo "$line" | grep -q '税額表(給与).dat（2026年） 207,000円以上209,000円未満の行 甲欄 扶養1人' ||
    fail "tax row: $line"
line=$("$cli" --base "$base" explain --year 2026 --period 4 --slot 5 --item Syotoku) || fail "--item 5"
echo "$line" | grep -q '× ' || fail "no formula above the table: $line"
# A bonus exception's figure is its own step; the tax stays 0.
"$cli" --base "$base" explain --year 2026 --period 13 --slot 4 --item Proposed --json >"$base/p.json" ||
    fail "Proposed"
python3 -c "import json; d=json.load(open('$base/p.json')); assert [s['item'] for s in d['steps']] == ['Proposed']" ||
    fail "Proposed steps"

# Bad arguments.
"$cli" --base "$base" explain --year 2026 --period 4 >/dev/null 2>&1; [ $? -eq 2 ] || fail "no --slot"
"$cli" --base "$base" explain --year 2026 --period 4 --slot 1 --item Nothing >/dev/null 2>&1
[ $? -eq 2 ] || fail "unknown item accepted"
"$cli" --base "$base" explain --year 2026 --period 4 --slot 9 >/dev/null 2>&1; [ $? -eq 1 ] || fail "empty slot"
"$cli" --base "$base" explain --year 2026 --period 4 --slot 1 --item Proposed >/dev/null 2>&1
[ $? -eq 1 ] || fail "Proposed without an exception"
echo ok
