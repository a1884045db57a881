#!/usr/bin/env bash
# Applying a 月額変更 is all or nothing: a company that pays in the following month, one raise
# whose new grade runs through December (paid in January, taxed by the next year's table). With
# a period that cannot be computed nothing is written and the period is named; then the whole
# change goes in, with one system-log line.
set -u
cli=$1
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { "$cli" --base "$base" "$@"; }
json() { # file python-expression: prints the value
    python3 -c "import json,sys; d=json.load(open('$1')); S={e['slot']:e for e in d.get('Syain',[])}; K={e['slot']:e for e in d.get('Koujo',[])}; print($2)"
}
check() { got=$(json "$1" "$2"); [ "$got" = "$3" ] || fail "$2 = $got, expected $3"; }
premium() { # grade premium-month: the health premium
    "$cli" premium --grade "$1" --ken 4.955 --kai 0.81 --nen 9.15 --year 2026 --month "$2" |
        python3 -c 'import json,sys; print(json.load(sys.stdin)["KenhoRyo"])'
}
k19=$(premium 19 1)
k22=$(premium 22 1)

# Periods 1..12 paid on the 10th of the next month. Employee 1 earns 230,000 (grade 19) and is
# raised to 300,000 (grade 22) from period 4; employee 2 stays at 230,000.
for k in $(seq 1 12); do
    pay=$((k >= 4 ? 300000 : 230000))
    echo "{\"Kihon\":{\"Syamei\":\"翌月払商事\",\"SikyuKbn\":1,\"Sikyubi\":10,\"Nissu\":21,\"Jikan\":168,
      \"KenRitu\":4.955,\"KaiRitu\":0.81,\"NenRitu\":9.15},
     \"Syain\":[
      {\"slot\":1,\"Simei\":\"昇給　一郎\",\"UniqueKey\":\"K1\",\"Keitai\":1,\"Chingin1\":$pay,\"Kenkou\":true,
       \"KenhoTokyu\":19,\"KenhoRyo\":$k19,\"Tanjobi\":19800401},
      {\"slot\":2,\"Simei\":\"据置　二郎\",\"UniqueKey\":\"K2\",\"Keitai\":1,\"Chingin1\":230000,\"Kenkou\":true,
       \"KenhoTokyu\":19,\"KenhoRyo\":$k19,\"Tanjobi\":19800401}],
     \"Kintai\":[{\"slot\":1,\"SyukkinNissu\":21},{\"slot\":2,\"SyukkinNissu\":21}]}" |
        run period import --year 2026 --period "$k" || fail "import $k"
    run calc --year 2026 --period "$k" --save >/dev/null || fail "calc $k"
done

run insurance apply --year 2026 --getsuhen 1 >"$base/plan.json" 2>/dev/null || fail "apply list"
check "$base/plan.json" "(d['Applied'][0]['HealthGrade'], d['Applied'][0]['Periods'][-1])" "(22, '2026年 期間12')"
periods=$(json "$base/plan.json" "' '.join(p.split('期間')[1] for p in d['Applied'][0]['Periods'])")
[ "$(echo "$periods" | wc -w)" -ge 2 ] || fail "too few periods to show a stop half-way: $periods"
snapshot() { for k in $periods; do run period export --year 2026 --period "$k"; done | md5sum; }
before=$(snapshot)

# The table of the year December is paid in is missing: refused before anything is written.
prog="$base/prog"
mkdir -p "$prog"
cp "$cli" "$prog/" && cp -r "$(dirname "$cli")/tables" "$prog/" || fail "copy program"
rm "$prog/tables/2027/税額表(給与).dat"
"$prog/$(basename "$cli")" --base "$base" insurance apply --year 2026 --getsuhen 1 --save \
    >/dev/null 2>"$base/err"; rc=$?
[ $rc -eq 1 ] || fail "apply with a missing table: exit $rc"
grep -q "2026年 期間12" "$base/err" && grep -q "税額表(給与).dat" "$base/err" ||
    fail "the period or the table is not named: $(cat "$base/err")"
[ "$(snapshot)" = "$before" ] || fail "periods written although the apply was refused"
run log show | grep -q "標準報酬月額の改定を反映" && fail "system log written although nothing was applied"

# With every table: every period from the effective month holds the new grade.
run insurance apply --year 2026 --getsuhen 1 --save >"$base/applied.json" || fail "apply getsuhen"
check "$base/applied.json" "d['Saved']" True
for k in $periods; do
    run period export --year 2026 --period "$k" >"$base/p.json"
    check "$base/p.json" "(S[1]['KenhoTokyu'], K[1]['KenhoRyo'], S[2]['KenhoTokyu'])" "(22, $k22, 19)"
done
# December, paid in January 2027, is taxed by the 2027 table on its pay after insurance.
run period export --year 2026 --period 12 >"$base/p12.json"
syaho=$(json "$base/p12.json" "K[1]['SyahoGo']")
tax27=$("$cli" tax salary "$syaho" --year 2027 2>/dev/null | tr -dc '0-9')
check "$base/p12.json" "K[1]['Syotoku']" "$tax27"
[ "$(run log show | grep -c "標準報酬月額の改定を反映")" = 1 ] || fail "system log lines: $(run log show)"
echo ok
