#!/usr/bin/env bash
# Withholding follows the pay date: a company that pays in the following month, across the 2025
# to 2027 files, is taxed in December and January by the table of the year the pay is paid in;
# its bonuses read the salary paid in the month before; old data is left as saved.
set -u
cli=$1
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
json() { # file python-expression: prints the value
    python3 -c "import json,sys; d=json.load(open('$1')); K={e['slot']:e for e in d.get('Koujo',[])}; T={e['file']:e for e in d.get('Tables',[])}; print($2)"
}
check() { got=$(json "$1" "$2"); [ "$got" = "$3" ] || fail "$2 = $got, expected $3"; }

# Two employees without insurance: the pay after social insurance is the pay.
run() { # year period kbn pay1 pay2: imports and saves a computed salary run
    echo "{\"Kihon\":{\"Syamei\":\"翌月払商事\",\"SikyuKbn\":$3,\"Sikyubi\":25},\"Syain\":[
      {\"slot\":1,\"UniqueKey\":\"K1\",\"Keitai\":1,\"Chingin1\":$4},
      {\"slot\":2,\"UniqueKey\":\"K2\",\"Keitai\":1,\"Chingin1\":$5}]}" |
        "$cli" --base "$base" period import --year "$1" --period "$2" || fail "import $1/$2"
    "$cli" --base "$base" calc --year "$1" --period "$2" --save >"$base/run.json" || fail "calc $1/$2"
}
taxOf() { "$cli" tax salary "$1" --year "$2" 2>/dev/null; }

# December is paid in January of the next year, January in February of its own.
for y in 2025 2026 2027; do
    for k in 1 12; do
        run "$y" "$k" 1 300000 105000
        pay=$((k == 12 ? y + 1 : y))
        # The table the pay year's set holds (an unchanged table names the year it came from).
        source=$("$cli" tables --year "$pay" | sed -n 's/.*税額表(給与).dat.*source \([0-9]*\).*/\1/p')
        check "$base/run.json" "T['税額表(給与).dat']['year']" "$source"
        # A year without a published table: the newest set, provisional and said so.
        check "$base/run.json" "T['税額表(給与).dat']['provisional']" "$([ "$pay" -gt 2027 ] && echo True || echo False)"
        for a in 1 2; do
            amount=$(json "$base/run.json" "K[$a]['SyahoGo']")
            check "$base/run.json" "K[$a]['Syotoku']" "$(taxOf "$amount" "$pay")"
        done
    done
done
# The figures the fault gave: December 2025 paid in January 2026 is 7,930, not 2025's 8,420;
# 105,000 in December 2026 paid in 2027 owes nothing, not 2026's 170.
run 2025 12 1 300000 105000
check "$base/run.json" "K[1]['Syotoku']" 7930
run 2026 12 1 300000 105000
check "$base/run.json" "K[2]['Syotoku']" 0
# Paid in December itself: December's own table.
run 2025 12 0 300000 105000
check "$base/run.json" "K[1]['Syotoku']" 8420
run 2025 12 1 300000 105000

# The bonus's previous month is the salary paid in it: for a January 2026 bonus paid the month
# after, last November's run (300,000), not December's (20,000, which a bonus of 1,000,000 would
# exceed ten times).
run 2025 11 1 300000 300000
run 2025 12 1 20000 20000
bonus() { # year period month: a bonus of 1,000,000 to employee 1
    echo "{\"Head\":{\"SikyuM\":[$3,$3,$3],\"SikyuD\":[10,10,10]},\"Kihon\":{\"Syamei\":\"翌月払商事\",\"SikyuKbn\":1},
      \"Syain\":[{\"slot\":1,\"UniqueKey\":\"K1\",\"Keitai\":1,\"Chingin1\":300000}],
      \"Sikyu\":[{\"slot\":1,\"Kihonkyu\":1000000}]}" |
        "$cli" --base "$base" period import --year "$1" --period "$2" || fail "import bonus $1/$2"
    "$cli" --base "$base" calc --year "$1" --period "$2" >"$base/bonus.json" 2>"$base/bonus.err" ||
        fail "calc bonus $1/$2"
}
want=$("$cli" tax bonus 300000 1000000 --year 2026 | cut -d' ' -f1)
bonus 2026 13 1
check "$base/bonus.json" "(K[1]['Syotoku'], 'TaxExceptions' in d)" "($want, False)"
# July: May's run is paid in June.
run 2026 5 1 300000 300000
run 2026 6 1 20000 20000
bonus 2026 14 7
check "$base/bonus.json" "(K[1]['Syotoku'], 'TaxExceptions' in d)" "($want, False)"
# A January 2027 bonus: November 2026 was never made. Unknown, not "no pay": no exception and
# no tax, a notice naming the run.
bonus 2027 13 1
check "$base/bonus.json" "(K[1]['Syotoku'], 'TaxExceptions' in d)" "(0, False)"
grep -q "前年11月分が作成されていません" "$base/bonus.err" || fail "no notice: $(cat "$base/bonus.err")"

# tax salary says which year's table it used when the year has none of its own.
"$cli" tax salary 300000 --year 2028 2>"$base/tax.err" >/dev/null || fail "tax 2028"
grep -q "note: no 2028 set; the 2027 set is used" "$base/tax.err" || fail "no note: $(cat "$base/tax.err")"
"$cli" tax salary 300000 --year 2026 2>"$base/tax.err" >/dev/null || fail "tax 2026"
[ ! -s "$base/tax.err" ] || fail "a note for the year's own table: $(cat "$base/tax.err")"

# Old data (平成22) is left as saved, whatever tables exist: no table is looked for.
echo '{"Kihon":{"Syamei":"旧商事"},"Syain":[{"slot":1,"UniqueKey":"O1","Keitai":1,"Chingin1":300000}],
  "Koujo":[{"slot":1,"Syotoku":1234}]}' | "$cli" --base "$base" period import --year 2010 --period 4 ||
    fail "import 2010"
"$cli" --base "$base" calc --year 2010 --period 4 >"$base/old.json" 2>"$base/old.err" || fail "calc 2010"
check "$base/old.json" "(K[1]['Syotoku'], K[1]['SyahoGo'])" "(1234, 0)"
grep -q "平成24年以前のデータは給与/賞与の計算を行いません。" "$base/old.err" || fail "no notice: $(cat "$base/old.err")"
"$cli" --base "$base" explain --year 2010 --period 4 --slot 1 >/dev/null 2>"$base/old.err"
[ $? -eq 1 ] && grep -q "平成24年以前" "$base/old.err" || fail "explain of old data: $(cat "$base/old.err")"
echo ok
