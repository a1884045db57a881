#!/usr/bin/env bash
# The caps of the standard bonus amount through calc of bonus runs: two bonuses paid on the same
# day are taken in pay order against the health insurance's yearly cap (together they get what
# was left of it before that day), and a month's bonuses are added before the part below 1,000
# yen is dropped (700,500 + 400,999 make a month's standard bonus of 1,101,000).
set -u
cli=$1
base=${KEEP:-$(mktemp -d)}
[ -n "${KEEP:-}" ] || trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
check() { # json-file python-expression expected
    got=$(python3 -c "import json,sys; d=json.load(open('$1')); K={e['slot']:e for e in d['Koujo']}; print($2)")
    [ "$got" = "$3" ] || fail "$1: $2 = $got, expected $3"
}
# Rates of whole percents, so that each premium is the standard amount's exact share.
kihon='"Kihon":{"Syamei":"賞与商事","Nissu":21,"Jikan":168,"KoyRitu":0.5,"KenRitu":5,"KaiRitu":0,
 "NenRitu":10}'
syain='"Syain":[{"slot":1,"Simei":"賞与　一郎","UniqueKey":"k1","Keitai":1,"Chingin1":300000,
 "Kenkou":true,"NenHoken":true,"Koyou":true}]'
bonus() { # dir period head amount [--save]
    echo "{\"Head\":$3,$kihon,$syain,\"Sikyu\":[{\"slot\":1,\"Kihonkyu\":$4}]}" |
        "$cli" --base "$1" period import --year 2026 --period "$2" >/dev/null || fail "import $2"
    "$cli" --base "$1" calc --year 2026 --period "$2" ${5:-} >"$1/b$2.json" 2>/dev/null || fail "calc $2"
}
recalc() { # dir period: the saved run computed again, not saved
    "$cli" --base "$1" calc --year 2026 --period "$2" >"$1/b$2.json" 2>/dev/null || fail "calc $2"
}

# 5,000,000 in July leave 730,000 of the fiscal year's 5,730,000; 500,000 twice on 10 December.
b=$base/same-day
mkdir -p "$b"
head='{"SikyuM":[7,12,12],"SikyuD":[10,10,10]}'
bonus "$b" 13 "$head" 5000000 --save
bonus "$b" 14 "$head" 500000 --save
bonus "$b" 15 "$head" 500000 --save
# Computed again with both saved: the lower period first takes 500,000, the other the rest.
recalc "$b" 14
recalc "$b" 15
check "$b/b14.json" "K[1]['KenhoRyo']" 25000 # 500,000 x 5 %
check "$b/b15.json" "K[1]['KenhoRyo']" 11500 # 230,000 x 5 %
# The month's pension is not capped: each its own.
check "$b/b14.json" "K[1]['KoseiRyo']" 50000
check "$b/b15.json" "K[1]['KoseiRyo']" 50000

# Two bonuses in July: the month's standard bonus is 1,101,499 to the 1,000 yen below.
b=$base/same-month
mkdir -p "$b"
head='{"SikyuM":[7,7,0],"SikyuD":[10,20,0]}'
bonus "$b" 13 "$head" 700500 --save
bonus "$b" 14 "$head" 400999
check "$b/b13.json" "(K[1]['KenhoRyo'], K[1]['KoseiRyo'])" "(35000, 70000)"  # 700,000
check "$b/b14.json" "(K[1]['KenhoRyo'], K[1]['KoseiRyo'])" "(20050, 40100)"  # 1,101,000 - 700,000
# The pension cap applies to the month's total: 1,500,000 − 700,000 for a second bonus of 900,999.
bonus "$b" 14 "$head" 900999
check "$b/b14.json" "K[1]['KoseiRyo']" 80000
echo "bonus_caps: ok"
