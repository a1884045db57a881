#!/usr/bin/env bash
# Pay by bank transfer as a user does it: the company's transfer settings (merged, a bad value
# refused with nothing saved), the accounts CSV (import checked whole with errors naming line and
# column, export), the 全銀 file (120-byte JIS records, who is left out, the trailer, CR LF, the
# pay date, 0600, a damaged account refused with nothing written; its total plus the cash paid is
# what calc nets) and the transfer list as CSV and pages.
set -u
cli=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
base="$root/base"
run() { "$cli" --base "$base" "$@"; }

# Slot 1 in cash, 2 with two accounts, 3 with one at a bank the table lacks, 4 retired, 5 without
# an account, 6 with nothing to pay.
printf '%s' '{"Kihon":{"Syamei":"株式会社テスト","Nissu":21,"Jikan":168,"Sikyubi":25},
 "Syain":[{"slot":1,"Simei":"現金　一郎","UniqueKey":"k1","Keitai":1,"Chingin1":250000,"Genkin":true},
          {"slot":2,"Simei":"振込　二郎","UniqueKey":"k2","Keitai":1,"Chingin1":300000,"Juumin":12000},
          {"slot":3,"Simei":"振込　三子","UniqueKey":"k3","Keitai":1,"Chingin1":180000,"Juumin":8000},
          {"slot":4,"Simei":"退職　四郎","UniqueKey":"k4","Keitai":1,"Chingin1":200000,"TaiYMD":" 8 331"},
          {"slot":5,"Simei":"口座　五郎","UniqueKey":"k5","Keitai":1,"Chingin1":150000},
          {"slot":6,"Simei":"無給　六子","UniqueKey":"k6","Keitai":3,"Chingin1":0}]}' |
    run period import --year 2026 --period 4 || fail "period import"
run calc --year 2026 --period 4 --save >"$root/calc.json" || fail "calc"

# --- settings ---
run transfer settings 2>/dev/null | python3 -c 'import json,sys; d=json.load(sys.stdin); assert list(d)==["Code","Name","Bank","Branch","Type","Number","CRLF","Sogo"] and d["Code"] is None and d["Sogo"] is False, d' ||
    fail "empty settings"
out=$(echo '{"Code":"123","Name":"テスト"}' | run transfer settings --save 2>&1); rc=$?
[ $rc = 2 ] && [[ $out == *Code* ]] || fail "a short code: rc=$rc $out"
run transfer settings 2>/dev/null | grep -q '"Name": null' || fail "a refused save stored something"
echo '{"Code":"1234567890","Name":"株式会社テスト","Bank":"0001","Branch":"004","Type":1,"Number":"0012345","CRLF":false}' |
    run transfer settings --save >/dev/null 2>"$root/err" || fail "settings save: $(cat "$root/err")"
grep -q 'みずほ / 004 丸の内中央' "$root/err" || fail "bank names not shown: $(cat "$root/err")"
out=$(echo '{"Branch":"999"}' | run transfer settings --save 2>&1) || fail "unknown branch refused: $out"
[[ $out == *'支店コード 0001-999 は銀行支店表'* ]] || fail "no warning for an unknown branch: $out"
run transfer settings 2>/dev/null | grep -q '"Name": "株式会社テスト"' || fail "an absent key did not keep its value"
echo '{"Branch":"004","Name":"山田商店"}' | run transfer settings --save >/dev/null 2>&1 && fail "kanji name saved"
echo '{"Branch":"004"}' | run transfer settings --save >/dev/null 2>&1 || fail "restore branch"
out=$(echo '{"Number":"0000000"}' | run transfer settings --save 2>&1); rc=$?
[ $rc = 2 ] && [[ $out == *'口座番号「0000000」は口座番号になりません。'* ]] || fail "an account number of zeros: rc=$rc $out"

# --- accounts ---
{ printf '\xEF\xBB\xBF'
  printf 'UniqueKey,氏名,順位,銀行コード,支店コード,預金種目,口座番号,名義カナ,固定額\r\n'
  printf 'k2,振込　二郎,1,0001,004,1,1234567,フリコミ　ジロウ,100000\r\n'
  printf 'k2,振込　二郎,2,0005,001,4,7654321,フリコミ　ジロウ,\r\n'
  printf 'k3,振込　三子,1,9998,123,2,0000001,フリコミ　ミツコ,\r\n'; } >"$root/acc.csv"
run accounts import "$root/acc.csv" >"$root/out" 2>"$root/err" || fail "check: $(cat "$root/err")"
grep -q '^checked: 3 accounts of 2 employees' "$root/out" || fail "check output: $(cat "$root/out")"
grep -q '振込　三子: 銀行コード 9998' "$root/err" || fail "no warning for bank 9998: $(cat "$root/err")"
[ "$(run accounts export --out - | wc -l)" = 1 ] || fail "an import without --save stored accounts"
for bad in 765-432 0000000; do
    sed "s/7654321/$bad/" "$root/acc.csv" >"$root/bad.csv"
    out=$(run accounts import "$root/bad.csv" --save 2>&1); rc=$?
    [ $rc = 2 ] && [[ $out == *'3行目 7列（口座番号）'* ]] || fail "bad number $bad: rc=$rc $out"
done
[ "$(run accounts export --out - | wc -l)" = 1 ] || fail "a refused import stored accounts"
run accounts import "$root/acc.csv" --save >/dev/null 2>&1 || fail "import --save"
run accounts export --out "$root/out.csv" | grep -q '^accounts: 3' || fail "export count"
# Neither the accounts nor the transfer file is written through a link at its name; a file they
# replace becomes the owner's alone.
echo precious >"$root/victim"
for args in "accounts export" "transfer --year 2026 --period 4"; do
    ln -sf "$root/victim" "$root/link.out"
    run $args --out "$root/link.out" >/dev/null 2>"$root/err" && fail "$args wrote through a link"
    grep -q 'シンボリックリンク' "$root/err" && [ "$(cat "$root/victim")" = precious ] ||
        fail "$args and a link: $(cat "$root/err")"
    rm "$root/link.out"; echo old >"$root/link.out"; chmod 644 "$root/link.out"
    run $args --out "$root/link.out" >/dev/null 2>&1 || fail "$args over a file"
    [ "$(stat -c %a "$root/link.out")" = 600 ] || fail "$args kept mode $(stat -c %a "$root/link.out")"
    rm "$root/link.out"
done
# An accounts file over the reading limit is refused naming the limit, not cut inside a line.
{ cat "$root/acc.csv"; head -c $((16 * 1024 * 1024)) /dev/zero | tr '\0' '\n'; } >"$root/big.csv"
out=$(run accounts import "$root/big.csv" 2>&1); rc=$?
[ $rc = 2 ] && [[ $out == *16777216* ]] || fail "an accounts file over 16 MiB: rc=$rc $out"
mkfifo "$root/fifo.csv"
out=$(timeout 20 "$cli" --base "$base" accounts import "$root/fifo.csv" 2>&1); rc=$?
[ $rc = 2 ] && [[ $out == *通常のファイルではない* ]] || fail "a FIFO as the accounts file: rc=$rc $out"
[ "$(stat -c %a "$root/out.csv")" = 600 ] || fail "export mode"
iconv -f CP932 -t UTF-8 "$root/out.csv" | grep -q '^"k2","振込　二郎",2,0005,001,4,7654321,"フリコミ　ジロウ",'$'\r''$' ||
    fail "export line: $(iconv -f CP932 -t UTF-8 "$root/out.csv")"

# --- the transfer file ---
out=$(run transfer --year 2026 --period 4 --out "$root/z.dat" 2>"$root/err") || fail "transfer: $(cat "$root/err")"
expect='skipped: 現金　一郎: 現金支給
skipped: 退職　四郎: 退職者
skipped: 口座　五郎: 口座未登録
skipped: 無給　六子: 差引支給額が0円以下'
[ "$(echo "$out" | grep '^skipped')" = "$expect" ] || fail "skipped lines: $out"
echo "$out" | tail -1 | grep -Eq '^records: 3 total: [0-9]+$' || fail "summary: $out"
[ "$(stat -c %a "$root/z.dat")" = 600 ] || fail "file mode"
python3 - "$root/z.dat" "$root/calc.json" "$(echo "$out" | tail -1)" <<'PY' || fail "file contents"
import json, sys
data = open(sys.argv[1], "rb").read()
assert len(data) == 6 * 120, len(data)
recs = [data[i:i + 120] for i in range(0, len(data), 120)]
assert [r[:1] for r in recs] == [b"1", b"2", b"2", b"2", b"8", b"9"], recs
assert all(b < 0x80 or 0xA1 <= b <= 0xDF for b in data), "not JIS X 0201"
h = recs[0]
# Paid on Saturday 25 April: the file is dated the Friday before.
assert h[1:4] == b"110" and h[4:14] == b"1234567890" and h[54:58] == b"0424", h
assert h[14:54].decode("cp932").rstrip() == "ｶ)ﾃｽﾄ", h[14:54].decode("cp932")
amounts = [int(r[80:90]) for r in recs[1:4]]
assert recs[1][50:80].decode("cp932").rstrip() == "ﾌﾘｺﾐ ｼﾞﾛｳ"
assert amounts[0] == 100000, amounts
assert int(recs[4][1:7]) == 3 and int(recs[4][7:19]) == sum(amounts)
assert sys.argv[3] == "records: 3 total: %d" % sum(amounts), sys.argv[3]
# The file, the cash paid and the employee without an account make the run's net pay (calc's,
# which the monthly list shows).
calc = json.load(open(sys.argv[2]))
net = {e["slot"]: e["SasihikiSikyu"] for e in calc["NetPay"]}
assert sum(amounts) == net[2] + net[3], (amounts, net)
assert sum(amounts) + net[1] + net[5] == sum(v for s, v in net.items() if s != 4), net
PY
grep -q '振込　三子: 銀行コード 9998' "$root/err" || fail "no warning for bank 9998 in transfer: $(cat "$root/err")"
echo "$out" | grep -qx 'date: 2026-04-24 振込指定日 2026-04-24（支給日 2026-04-25 は土曜日のため前の銀行営業日）' ||
    fail "the date taken is not said: $out"
# A date of one's own: a bank business day not yet past (a Wednesday in June next year, a month
# without holidays), else refused naming the date and nothing written.
next=$(( $(date +%Y) + 1 ))
wed=$(python3 -c "import datetime; d=datetime.date($next, 6, 1); print(next((d + datetime.timedelta(i)).isoformat() for i in range(7) if (d + datetime.timedelta(i)).weekday() == 2))")
run transfer --year 2026 --period 4 --crlf --date "$wed" --out "$root/crlf.dat" >/dev/null 2>"$root/err" || fail "crlf: $(cat "$root/err")"
[ "$(stat -c %s "$root/crlf.dat")" = 732 ] || fail "CR LF size"
[ "$(head -c 58 "$root/crlf.dat" | tail -c 4)" = "${wed:5:2}${wed:8:2}" ] || fail "--date"
sat=$(python3 -c "import datetime; print((datetime.date.fromisoformat('$wed') + datetime.timedelta(3)).isoformat())")
for bad in "$sat:土曜日" "2026-04-24:過ぎています"; do
    run transfer --year 2026 --period 4 --date "${bad%%:*}" --out "$root/bad.dat" >/dev/null 2>"$root/err"; rc=$?
    [ $rc -eq 2 ] && grep -q "振込指定日 ${bad%%:*} は.*${bad#*:}" "$root/err" && [ ! -e "$root/bad.dat" ] ||
        fail "--date ${bad%%:*} not refused ($rc): $(cat "$root/err")"
done
[ "$(head -c 122 "$root/crlf.dat" | tail -c 2 | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "record end"

# A company whose bank contract is 総合振込 sends 種別 21 with its own record tail.
echo '{"Sogo":true}' | run transfer settings --save >/dev/null 2>&1 || fail "Sogo"
run transfer --year 2026 --period 4 --out "$root/sogo.dat" >/dev/null 2>&1 || fail "sogo file"
python3 - "$root/sogo.dat" <<'PY' || fail "総合振込 records"
import sys
data = open(sys.argv[1], "rb").read()
recs = [data[i:i + 120] for i in range(0, len(data), 120)]
assert recs[0][:4] == b"1210", recs[0]
for r in recs[1:4]:
    assert r[90:111] == b"0" + b" " * 20 and r[111:113] == b"7 " and r[113:] == b" " * 7, r
PY
echo '{"Sogo":false}' | run transfer settings --save >/dev/null 2>&1 || fail "Sogo off"

# A damaged account in the database: refused naming the employee and field, nothing written.
sqlite3 "$base/Data2/company.db" "UPDATE account SET Holder = '山田' WHERE UniqueKey = 'k3'" ||
    fail "sqlite3"
out=$(run transfer --year 2026 --period 4 --out "$root/no.dat" 2>&1); rc=$?
[ $rc != 0 ] && [[ $out == *'振込　三子: 口座1: 名義カナ'* ]] || fail "damaged account: rc=$rc $out"
[ ! -e "$root/no.dat" ] || fail "a refused file was written"
run accounts import "$root/acc.csv" --save >/dev/null 2>&1 || fail "import again"

# --- the transfer list ---
run report transfer --year 2026 --period 4 --csv "$root/list.csv" >/dev/null 2>&1 || fail "list csv"
iconv -f CP932 -t UTF-8 "$root/list.csv" >"$root/list.txt" || fail "list not CP932"
head -1 "$root/list.txt" | grep -q '^社員,銀行,支店,預金種目,口座番号,名義カナ,金額' || fail "list heading"
total=$(run transfer --year 2026 --period 4 --out "$root/z2.dat" 2>/dev/null | sed -n 's/^records: 3 total: //p')
grep -q "^合計（3件）,,,,,,$total"$'\r''$' "$root/list.txt" || fail "list total $total: $(cat "$root/list.txt")"
grep -q '^銀行計（1件）,0001 みずほ' "$root/list.txt" || fail "bank total: $(cat "$root/list.txt")"
grep -q '^現金　一郎,振込なし: 現金支給' "$root/list.txt" || fail "cash employee not listed"
tail -1 "$root/list.txt" | grep -q '^振込指定日 2026-04-24（支給日 2026-04-25 は土曜日のため前の銀行営業日）' ||
    fail "the list does not say which day was taken: $(tail -1 "$root/list.txt")"
run report transfer --year 2026 --period 4 --ops "$root/list.ops" 2>/dev/null | grep -q '^pages: 1$' || fail "pages"

# --- the resident tax paid to each municipality (April: the levying year 2025) ---
sqlite3 "$base/Data2/company.db" "INSERT INTO municipality VALUES ('131016', '千代田区', '00012345');
    INSERT OR IGNORE INTO employee (UniqueKey) VALUES ('k2');
    INSERT INTO employee_year (UniqueKey, Year, Municipality) VALUES ('k2', 2025, '131016');" ||
    fail "sqlite3 municipality"
run report residentpay --year 2026 --period 4 --csv "$root/pay.csv" >/dev/null 2>&1 || fail "residentpay csv"
expect='市町村コード,市町村名,指定番号,人数,金額
131016,千代田区,00012345,1,12000
,（市町村コード未登録）,,1,8000
合計,,,2,20000'
[ "$(iconv -f CP932 -t UTF-8 "$root/pay.csv" | tr -d '\r')" = "$expect" ] ||
    fail "residentpay: $(iconv -f CP932 -t UTF-8 "$root/pay.csv")"
run report residentpay --year 2026 --period 4 --ops "$root/pay.ops" 2>/dev/null | grep -q '^pages: 1$' ||
    fail "residentpay pages"
exit 0
