#!/usr/bin/env bash
# The standard remuneration revised when a childcare leave ends on 31 March: April to June pay
# 210,000, 205,000 and 215,000 average 210,000 (grade 18, 220,000, against 22): listed by
# insurance leave-end and applied from the July premium, all the later periods at once.
set -u
cli=$1
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { "$cli" --base "$base" "$@"; }
json() { python3 -c "import json,sys; d=json.load(open('$1')); print($2)"; }
check() { got=$(json "$1" "$2"); [ "$got" = "$3" ] || fail "$2 = $got, expected $3"; }

declare -A PAY=([3]=0 [4]=210000 [5]=205000 [6]=215000 [7]=210000 [8]=210000)
for k in 3 4 5 6 7 8; do
    printf '{"Kihon":{"Syamei":"復帰商事","Nissu":21,"Jikan":168,"KoyRitu":0.55,"KenRitu":4.925,"NenRitu":9.15},
 "Syain":[{"slot":1,"Simei":"復帰　一","UniqueKey":"k1","Keitai":1,"Chingin1":%s,"KenhoTokyu":22,
  "Kenkou":true,"KenhoRyo":14775,"NenHoken":true,"KoseiRyo":27450,"Koyou":true}],
 "Kintai":[{"slot":1,"SyukkinNissu":21}]}' "${PAY[$k]}" | run period import --year 2026 --period $k || fail "import $k"
    run calc --year 2026 --period $k --save >/dev/null 2>&1 || fail "calc $k"
done
echo '{"Key":"k1","Kind":"Childcare","From":"2025-04-01","To":"2026-03-31","Requested":"2025-04-01"}' |
    run leave save >/dev/null || fail "leave save"
run insurance leave-end --year 2026 --json >"$base/list.json" 2>"$base/err.txt" || fail "leave-end: $(cat "$base/err.txt")"
check "$base/list.json" "[(c['Slot'], c['ChangeMonth'], c['Average'], c['PreviousHealthGrade'], c['HealthGrade'], c['PensionGrade'], c['Revise'], c['Effective']) for c in d['Candidates']]" \
    "[(1, '2026-04', 210000, 22, 18, 15, True, '2026-07')]"
# Nothing is written without --save; with it the July premium (the August pay) has grade 18.
run insurance apply --year 2026 --leave-end 1 >/dev/null 2>&1 || fail "apply list"
run period export --year 2026 --period 8 >"$base/p8.json" || fail "export"
check "$base/p8.json" "d['Syain'][0]['KenhoTokyu']" 22
run insurance apply --year 2026 --leave-end 1 --save >"$base/applied.json" 2>"$base/err.txt" || fail "apply: $(cat "$base/err.txt")"
check "$base/applied.json" "(d['Saved'], [a['Effective'] for a in d['Applied']])" "(True, ['2026-07'])"
run period export --year 2026 --period 8 >"$base/p8.json" || fail "export after"
run period export --year 2026 --period 7 >"$base/p7.json" || fail "export 7"
check "$base/p8.json" "d['Syain'][0]['KenhoTokyu']" 18
check "$base/p7.json" "d['Syain'][0]['KenhoTokyu']" 22
# A slot without such a revision is refused, nothing applied.
run insurance apply --year 2026 --leave-end 2 --save >/dev/null 2>"$base/err.txt" && fail "slot 2 applied"
echo ok
