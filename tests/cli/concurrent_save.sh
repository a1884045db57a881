#!/usr/bin/env bash
# Two writers on one company at once: calc --save runs on different periods of one yearly file,
# started together, never lose each other's period; a writer that cannot get the folder says so
# and exits 3 ("busy"), apart from bad arguments (2).
set -u
cli=$1
base=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
file="$base/Data2/令和08年給与･賞与.dat"
busy='another copy of カナリエ or orvane2-cli is using'

period='{"Kihon":{"Syamei":"テスト商事","Nissu":21,"Jikan":168,"KoyRitu":0.5},
 "Syain":[{"slot":1,"Simei":"山田　太郎","UniqueKey":"k1","Keitai":1,"Chingin1":250000,"Koyou":true}]}'
# The pay total the calculation stores in period K (0 until it has been computed and saved).
total() {
    "$cli" --base "$base" period export --year 2026 --period "$1" |
        python3 -c "import json,sys; print(json.load(sys.stdin)['Sikyu'][0]['SikyuTotal'])"
}

saved=0 refused=0
for round in 1 2 3 4 5 6 7 8; do
    for k in 4 5; do
        echo "$period" | "$cli" --base "$base" period import --year 2026 --period $k || fail "import $k"
    done
    [ "$(total 4)" = 0 ] && [ "$(total 5)" = 0 ] || fail "imported periods already computed"
    "$cli" --base "$base" calc --year 2026 --period 4 --save >/dev/null 2>"$base/err4" &
    a=$!
    "$cli" --base "$base" calc --year 2026 --period 5 --save >/dev/null 2>"$base/err5" &
    b=$!
    wait $a; rc4=$?
    wait $b; rc5=$?
    for k in 4 5; do
        rc=$([ $k = 4 ] && echo $rc4 || echo $rc5)
        if [ "$rc" = 0 ]; then
            [ "$(total $k)" = 250000 ] || fail "round $round: period $k saved but lost ($(total $k))"
            saved=$((saved + 1))
        else
            [ "$rc" = 3 ] || fail "round $round: period $k exit $rc: $(cat "$base/err$k")"
            grep -q "$busy" "$base/err$k" || fail "round $round: no lock message: $(cat "$base/err$k")"
            [ "$(total $k)" = 0 ] || fail "round $round: refused period $k was written"
            refused=$((refused + 1))
        fi
    done
done
echo "concurrent saves: $saved saved, $refused refused"
ls "$base/Data2" | grep -q '\.tmp$' && fail "temporary files left: $(ls "$base/Data2")"

# The desktop program keeps the folder while it runs: a writer is refused at once, with exit 3,
# and the file stays as it was; bad arguments are still exit 2.
before=$(md5sum <"$file")
echo "$$ orvane2" >"$base/Orvane2.lock"
# The holder is one process (the subshell becomes sleep), so the trap's kill ends it and its lock.
(exec 9>>"$base/Orvane2.lock"; flock -n 9 || exit 1; exec sleep 60) >/dev/null 2>&1 &
holder=$!
sleep 0.3
start=$(date +%s)
"$cli" --base "$base" calc --year 2026 --period 4 --save >/dev/null 2>"$base/err"
rc=$?
[ $rc = 3 ] || fail "calc --save beside the desktop program: exit $rc"
grep -q "$busy" "$base/err" || fail "no lock message: $(cat "$base/err")"
[ $(($(date +%s) - start)) -lt 4 ] || fail "waited for the desktop program"
echo '{}' | "$cli" --base "$base" period import --year 2026 --period 6 2>/dev/null
[ $? = 3 ] || fail "period import beside the desktop program was not refused as busy"
"$cli" --base "$base" calc --year 2026 --period 16 --save >/dev/null 2>&1
[ $? = 2 ] || fail "bad arguments beside the desktop program: not exit 2"
"$cli" --help | grep -q "^  3  *busy" || fail "--help does not list the busy exit code"
[ "$(md5sum <"$file")" = "$before" ] || fail "the file changed while another copy held it"
# Reading needs no lock.
"$cli" --base "$base" calc --year 2026 --period 4 >/dev/null || fail "calc without --save refused"
exit 0
