#!/usr/bin/env bash
# period import / export as a user runs them.
set -u
cli=$1
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
file="$base/Data2/令和08年給与･賞与.dat"

good='{"Kihon":{"Syamei":"株式会社テスト","Nissu":21,"Jikan":168.5,"KenRitu":4.955},
 "Syain":[{"slot":1,"Simei":"山田　太郎","UniqueKey":"260101_090000","Keitai":1,"Chingin1":250000,"MyNo":123456789012}],
 "Kintai":[{"slot":1,"SyukkinNissu":20,"ZangyoJikan":10.25}],
 "Sikyu":[{"slot":1,"Kihonkyu":250000,"Manual":[true]}]}'

# Errors: exit code 2, a message naming the field, nothing written.
expect_refused() { # json pattern
    out=$(printf '%s' "$1" | "$cli" --base "$base" period import --year 2026 --period 4 2>&1)
    rc=$?
    [ $rc -eq 2 ] || fail "expected exit 2, got $rc for $1"
    echo "$out" | grep -q -- "$2" || fail "message '$out' does not name $2"
    [ ! -e "$file" ] || fail "a refused import wrote the file"
}
expect_refused '{"Kihon":' 'not valid JSON'
expect_refused '{"Kihon":{"Syameii":"x"}}' 'Kihon.Syameii'
expect_refused '{"Syain":[{"slot":1,"Simei":"寿限無寿限無五劫の擦り切れ海砂利"}]}' 'Syain\[0\].Simei'
expect_refused '{"Syain":[{"slot":91}]}' 'slot'
expect_refused '{"Sikyu":[{"slot":1,"Kihonkyu":3000000000}]}' 'Kihonkyu'
expect_refused '{"Syain":[{"slot":2,"SeqNo":-1}]}' 'SeqNo'
# Values the record's field does not allow: the message names the field, the employee and the value.
yamada='{"slot":1,"Simei":"山田","UniqueKey":"k1","Keitai":1}'
expect_refused "{\"Syain\":[$yamada],\"Kintai\":[{\"slot\":1,\"SyukkinNissu\":-5}]}" \
    'Kintai\[0\] (slot 1 山田).SyukkinNissu: "-5" is out of range (0..31)'
expect_refused '{"Kintai":[{"slot":2,"ZangyoJikan":1e308}]}' 'Kintai\[0\] (slot 2).ZangyoJikan: "1e+308"'
expect_refused '{"Syain":[{"slot":3,"Simei":"鈴木","UniqueKey":"k3","Keitai":9}]}' \
    'Syain\[0\] (slot 3 鈴木).Keitai: "9" is out of range (1..3)'
expect_refused '{"Syain":[{"slot":1,"Simei":"山\u0000田","UniqueKey":"k1","Keitai":1}]}' \
    '(slot 1 山\\x00田).Simei: "山\\x00田"'
expect_refused '{"Syain":[{"slot":1,"Chingin1":10000000}]}' 'Chingin1'
expect_refused '{"Syain":[{"slot":1,"Tanjobi":20250229}]}' 'Tanjobi'
expect_refused '{"Head":{"SikyuM":[13,0,0]}}' 'Head.SikyuM\[0\]: "13"'
expect_refused '{"Kihon":{"SyoyoTuki":7}}' 'Kihon.SyoyoTuki: "7" is out of range (0, 6 or 12)'
expect_refused '{"Kihon":{"KenRitu":100.5}}' 'Kihon.KenRitu'
expect_refused '{"Kihon":{"KenpoPref":48}}' 'Kihon.KenpoPref'
expect_refused '{"Sikyu":[{"slot":1,"Hendo1":-10000000}]}' 'Hendo1'
[ -z "$(ls -A "$base")" ] || fail "a refused import left $(ls -A "$base")"
"$cli" --base "$base" period import --year 2026 --period 4 </dev/null >/dev/null 2>&1; [ $? -eq 2 ] || fail "empty input accepted"
"$cli" --base "$base" period export --year 2026 >/dev/null 2>&1; [ $? -eq 2 ] || fail "missing --period accepted"

printf '%s' "$good" | "$cli" --base "$base" period import --year 2026 --period 4 || fail "import failed"
[ "$(stat -c %s "$file")" = 1349288 ] || fail "file size"
"$cli" --base "$base" period export --year 2026 --period 4 >"$base/a.json" || fail "export failed"
grep -q '"Simei": "山田　太郎"' "$base/a.json" || fail "name not exported"
grep -q '"ZangyoJikan": 10.25' "$base/a.json" || fail "hours not exported"
grep -q '"MyNo": 123456789012' "$base/a.json" || fail "MyNo not exported"
# Period 4 is marked as created.
tr -d ' \n' <"$base/a.json" | grep -q '"Sakusei":\[false,false,false,true,' || fail "Sakusei not set"

# calc shows the figures: the 個人番号 only when asked for.
"$cli" --base "$base" calc --year 2026 --period 4 >"$base/calc.json" 2>/dev/null || fail "calc failed"
grep -q '"Simei": "山田　太郎"' "$base/calc.json" || fail "calc printed no employee"
! grep -q 'MyNo\|123456789012' "$base/calc.json" || fail "calc printed the 個人番号"
"$cli" --base "$base" calc --year 2026 --period 4 --mynumber 2>/dev/null |
    grep -q '"MyNo": 123456789012' || fail "calc --mynumber left the 個人番号 out"

# A round trip through export and import leaves the file byte for byte unchanged.
cp "$file" "$base/before.dat"
"$cli" --base "$base" period import --year 2026 --period 4 <"$base/a.json" || fail "re-import failed"
cmp -s "$file" "$base/before.dat" || fail "round trip changed the file"

# The data are the owner's alone: the new file and its folder, and the file after a save.
[ "$(stat -c %a "$file")" = 600 ] || fail "yearly file mode $(stat -c %a "$file")"
[ "$(stat -c %a "$base/Data2")" = 700 ] || fail "data folder mode $(stat -c %a "$base/Data2")"
chmod 640 "$file"
"$cli" --base "$base" period import --year 2026 --period 4 <"$base/a.json" || fail "import into 0640"
[ "$(stat -c %a "$file")" = 640 ] || fail "a save changed the mode to $(stat -c %a "$file")"

# A file cut short: refused by name, left as it is; --rescue reads what it still holds.
truncate -s 1000000 "$file"
cp "$file" "$base/cut.dat"
out=$("$cli" --base "$base" period export --year 2026 --period 4 2>&1 >/dev/null)
[ $? -eq 1 ] || fail "a cut file was exported"
echo "$out" | grep -q "データファイルの大きさが正しくありません（1,000,000 バイト" || fail "size message: $out"
echo "$out" | grep -q "令和08年給与･賞与.dat" || fail "the message does not name the file: $out"
printf '%s' "$good" | "$cli" --base "$base" period import --year 2026 --period 4 2>/dev/null
[ $? -eq 1 ] || fail "import into a cut file accepted"
cmp -s "$file" "$base/cut.dat" || fail "the cut file was changed"
"$cli" --base "$base" period export --year 2026 --period 4 --rescue >"$base/r.json" 2>/dev/null ||
    fail "rescue failed"
grep -q '"Simei": "山田　太郎"' "$base/r.json" || fail "rescue lost the name"
cmp -s "$file" "$base/cut.dat" || fail "the rescue changed the file"
"$cli" --help | grep -q -- "period export .*--rescue" || fail "the help does not mention --rescue"
cp "$base/before.dat" "$file"

# A second company data set has its own folder.
printf '%s' "$good" | "$cli" --base "$base" --company _a period import --year 2027 --period 1 || fail "company import"
[ -e "$base/Data2_a/令和09年給与･賞与.dat" ] || fail "company file not in Data2_a"
echo ok
