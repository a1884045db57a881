#!/usr/bin/env bash
# The pension office's file of a 定時決定 as its receiver checks it: a joiner's current grade
# dates from the month they joined, a record without its 被保険者整理番号 and an office name with
# a character outside JIS X 0208 are refused naming who and what; then the joiner's record is
# read back field by field.
set -u
cli=$1
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { "$cli" --base "$base" "$@"; }
k22=$("$cli" premium --grade 22 --ken 4.955 --kai 0.81 --nen 9.15 --year 2026 --month 1 |
    python3 -c 'import json,sys; print(json.load(sys.stdin)["KenhoRyo"])')

# January to August 2026: 入社 花子 joined last November (the file starts in January), 据置 二郎
# has been insured for years; both earn 300,000 (grade 22) paid in the month.
for k in $(seq 1 8); do
    echo "{\"Kihon\":{\"Syamei\":\"テスト商事\",\"Nissu\":21,\"Jikan\":168,\"KenRitu\":4.955,\"KaiRitu\":0.81,\"NenRitu\":9.15},
     \"Syain\":[
      {\"slot\":1,\"Simei\":\"入社　花子\",\"UniqueKey\":\"K1\",\"Keitai\":1,\"Chingin1\":300000,\"Kenkou\":true,
       \"NenHoken\":true,\"KenhoTokyu\":22,\"KenhoRyo\":$k22,\"Tanjobi\":19900115},
      {\"slot\":2,\"Simei\":\"据置　二郎\",\"UniqueKey\":\"K2\",\"Keitai\":1,\"Chingin1\":300000,\"Kenkou\":true,
       \"NenHoken\":true,\"KenhoTokyu\":22,\"KenhoRyo\":$k22,\"Tanjobi\":19800401}],
     \"Kintai\":[{\"slot\":1,\"SyukkinNissu\":21},{\"slot\":2,\"SyukkinNissu\":21}]}" |
        run period import --year 2026 --period "$k" || fail "import $k"
    run calc --year 2026 --period "$k" --save >/dev/null || fail "calc $k"
done
echo '{"Office":{"Pref":"13","District":"01","Symbol":"アイウ","Number":"12345","Zip":"106-0041",
  "Address":"東京都港区麻布台１－１","Name":"㈱テスト商事","Owner":"代表 太郎","Tel":"03-1234-5678"},
 "Employees":[{"Slot":1,"Kana":"ニュウシャ　ハナコ","Hired":"2025-11-10","InsuredNo":"12","PensionNo":"1234-567890"},
  {"Slot":2,"Kana":"スエオキ　ジロウ","Hired":"2010-04-01"}]}' | run insurance settings --save >/dev/null ||
    fail "settings"

egov() { run insurance egov --year 2026 --santei --out "$base/SHFD0006.CSV" 2>"$base/err"; }
egov; rc=$?
[ $rc -eq 1 ] && grep -q "「据置　二郎」の被保険者整理番号：入力されていません。" "$base/err" &&
    [ ! -e "$base/SHFD0006.CSV" ] || fail "a record without 被保険者整理番号 ($rc): $(cat "$base/err")"
echo '{"Employees":[{"Slot":2,"InsuredNo":"13"}]}' | run insurance settings --save >/dev/null || fail "merge"
egov; rc=$?
[ $rc -eq 1 ] && grep -q "事業所の名称：「㈱」はJIS第1・第2水準にない文字です（「（株）」に置き換えられます）。" "$base/err" &&
    [ ! -e "$base/SHFD0006.CSV" ] || fail "an office name outside JIS X 0208 ($rc): $(cat "$base/err")"
echo '{"Office":{"Name":"テスト商事株式会社"}}' | run insurance settings --save >/dev/null || fail "office name"
egov || fail "egov: $(cat "$base/err")"

python3 - "$base/SHFD0006.CSV" <<'PY' || fail "the joiner's record"
import sys
lines = open(sys.argv[1], "rb").read().decode("cp932").split("\r\n")
data = [l.split(",") for l in lines[lines.index("[data]") + 1:] if l]
assert len(data) == 2 and all(len(f) == 53 for f in data), [len(f) for f in data]
f = {r[6]: r for r in data}["入社　花子"]
expect = {
    0: "2225700", 1: "13", 2: "01", 3: "ｱｲｳ", 4: "12", 5: "ﾆｭｳｼｬ ﾊﾅｺ",
    7: "7", 8: "020115",                        # born 平成2年1月15日
    9: "9", 10: "08", 11: "09",                 # applies from 令和8年9月
    12: "0300", 13: "0300",                     # the current standard, in thousands
    14: "9", 15: "07", 16: "11",                # since 令和7年11月, the month she joined
    21: "04", 22: "05", 23: "06", 24: "30", 25: "31", 26: "30",
    27: "0300000", 28: "0300000", 29: "0300000", 36: "0900000", 37: "0300000",
    40: "1234", 41: "567890",
}
for i, v in expect.items():
    assert f[i] == v, (i, f[i], v)
g = {r[6]: r for r in data}["据置　二郎"]
assert (g[4], g[14], g[15], g[16]) == ("13", "9", "07", "09"), g[4:17]  # last September
PY
echo ok
