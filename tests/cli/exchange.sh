#!/usr/bin/env bash
# Employee CSV files and work-report files as a user reads them in.
set -u
cli=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
base="$root/base"
run() { "$cli" --base "$base" "$@"; }
file="$base/Data2/令和08年給与･賞与.dat"

printf '%s' '{"Kihon":{"Syamei":"株式会社テスト","Nissu":21,"Jikan":168},
 "Syain":[{"slot":1,"Simei":"山田　太郎","UniqueKey":"k1","Keitai":1,"Chingin1":250000,"SeqNo":1,"Kenkou":true,"KenhoRyo":12000},
          {"slot":2,"Simei":"佐藤花子","UniqueKey":"k2","Keitai":2,"Chingin1":9000,"SeqNo":2},
          {"slot":3,"Simei":"佐藤 花子","UniqueKey":"k3","Keitai":2,"Chingin1":9500,"SeqNo":3},
          {"slot":4,"Simei":"鈴木一郎","UniqueKey":"k4","Keitai":3,"Chingin1":1200,"SeqNo":4,"TaiYMD":" 6 331"},
          {"slot":5,"Simei":"田中\"次郎\"","UniqueKey":"k5","Keitai":1,"Chingin1":200000,"SeqNo":5}]}' |
    run period import --year 2026 --period 4 || fail "period import"
# Computed and saved, as the desktop program leaves a period it has opened.
run calc --year 2026 --period 4 --save >/dev/null 2>&1 || fail "calc"

# Export, then import of the unchanged file: the period stays byte for byte.
run employees export --year 2026 --period 4 --out "$root/emp.csv" || fail "export"
head -c 27 "$root/emp.csv" | iconv -f CP932 -t UTF-8 | grep -q '^氏名,部署,社員区分,支給形態$' || fail "header"
iconv -f CP932 -t UTF-8 "$root/emp.csv" | grep -q '"鈴木一郎".*"2024/ 3/31"' || fail "retirement year not Reiwa: $(iconv -f CP932 -t UTF-8 "$root/emp.csv")"
iconv -f CP932 -t UTF-8 "$root/emp.csv" | grep -q '"田中""次郎"""' || fail "quote not doubled"
[ "$(stat -c %a "$root/emp.csv")" = 600 ] || fail "csv mode"
run period export --year 2026 --period 4 >"$root/before.json"
run employees import --year 2026 --period 4 "$root/emp.csv" --save | grep -q '^5件' || fail "import count"
run period export --year 2026 --period 4 >"$root/after.json"
cmp -s "$root/before.json" "$root/after.json" || fail "unchanged import changed the period: $(diff "$root/before.json" "$root/after.json" | head)"
[ "$(iconv -f CP932 -t UTF-8 "$base/Data2/システムログ.dat" | grep -c '従業員情報の更新')" = 5 ] || fail "log events"

# An LF copy (and a UTF-8 copy with a byte-order mark) reads the same count.
sed 's/\r$//' "$root/emp.csv" >"$root/lf.csv"
run employees import --year 2026 --period 4 "$root/lf.csv" | grep -q '^5件' || fail "LF file"
{ printf '\xEF\xBB\xBF'; iconv -f CP932 -t UTF-8 "$root/lf.csv" | head -c -1; } >"$root/utf8.csv"
run employees import --year 2026 --period 4 "$root/utf8.csv" | grep -q '^5件' || fail "UTF-8 file without a last line end"

# A bad amount on line 4: exit 2 naming line 4, nothing changed.
cp "$file" "$root/file.before"
awk -F, 'BEGIN{OFS=","} NR==4{$10="abc"} {print}' "$root/emp.csv" >"$root/bad.csv"
out=$(run employees import --year 2026 --period 4 "$root/bad.csv" --save 2>&1); rc=$?
[ $rc -eq 2 ] || fail "bad amount exit $rc"
echo "$out" | grep -q '4行目: 基本給' || fail "message does not name line 4: $out"
cmp -s "$file" "$root/file.before" || fail "a refused import changed the file"
awk -F, 'BEGIN{OFS=","} NR==3{$32="91"} {print}' "$root/emp.csv" >"$root/seq.csv"
run employees import --year 2026 --period 4 "$root/seq.csv" 2>&1 | grep -q '3行目: 連番' || fail "SeqNo 91 taken"

# The levy and the birth date travel in the last two columns; a file of version 1.1 without them
# still imports and says what it lacked.
head -1 "$root/emp.csv" | iconv -f CP932 -t UTF-8 | grep -q 'FileVer 1.2,連番,子ども・子育て支援金,生年月日,' || fail "levy and birth-date columns"
awk -F, 'BEGIN{OFS=","} NR==1{sub(/FileVer 1.2/, "FileVer 1.1"); NF=33} NR>1{NF=32} {print}' "$root/emp.csv" >"$root/old.csv"
out=$(run employees import --year 2026 --period 4 "$root/old.csv" 2>&1) || fail "a 1.1 file refused: $out"
echo "$out" | grep -q 'FileVer 1.2より前の形式' || fail "no word on the missing columns: $out"

# A date typed in the spreadsheet: stored in the era of its day, exported as the editor shows it.
awk -F, 'BEGIN{OFS=","} NR==2{$7="\"2024/03/31\""} {print}' "$root/emp.csv" >"$root/date.csv"
run employees import --year 2026 --period 4 "$root/date.csv" --save >/dev/null || fail "date import"
run period export --year 2026 --period 4 | grep -q '"TaiYMD": " 6 331"' || fail "retirement not stored as Reiwa 6"
run employees export --year 2026 --period 4 | iconv -f CP932 -t UTF-8 | grep -q '"山田　太郎".*"2024/ 3/31"' || fail "date export"
cp "$root/file.before" "$file"

# Work-report files: a unique name, namesakes, "[]" and a bad value.
# printf pads by bytes: the item name takes 12 Shift-JIS bytes.
line() { printf '%-12s  %6s\r\n' "$(printf '%s' "$1" | iconv -f UTF-8 -t CP932)" "$2"; }
kn="$root/kinmu"; mkdir -p "$kn"
{ line 出勤日数 18; line 普通残業時間 10:30; } >"$kn/[山田太郎]0804.KNM"
line 出勤日数 19 >"$kn/[佐藤花子].knm"
line 出勤日数 19 >"$kn/[].knm"
line 出勤日数 abc >"$kn/[鈴木一郎].knm"
run calc --year 2026 --period 4 >"$root/calc0.json" 2>/dev/null
out=$(run kinmu import --year 2026 --period 4 "$kn/[山田太郎]0804.KNM" "$kn/[佐藤花子].knm" "$kn/[].knm" "$kn/[鈴木一郎].knm" --save); rc=$?
[ $rc -eq 2 ] || fail "skipped files exit $rc"
echo "$out" | grep -q 'KNM	1	山田　太郎' || fail "unique name not applied: $out"
echo "$out" | grep -q '佐藤花子].knm	skipped	同じ氏名の社員が複数います' || fail "namesakes: $out"
echo "$out" | grep -q '\[\].knm	skipped' || fail "[]: $out"
echo "$out" | grep -q '鈴木一郎].knm	skipped' || fail "retired or bad value: $out"
run period export --year 2026 --period 4 >"$root/k.json"
tr -d ' \n' <"$root/k.json" | grep -q '"Kintai":\[{"slot":1,[^}]*"SyukkinNissu":18.0,[^}]*"ZangyoJikan":10.5' || fail "attendance not set: $(tr -d ' \n' <"$root/k.json" | grep -o '"Kintai":\[{[^}]*}')"
run calc --year 2026 --period 4 >"$root/calc1.json" 2>/dev/null
cmp -s "$root/calc0.json" "$root/calc1.json" && fail "calc shows no change after the import"
run kinmu import --year 2026 --period 13 "$kn/[山田太郎]0804.KNM" 2>/dev/null; [ $? -eq 2 ] || fail "bonus period accepted"
# The system log: shown, written as CSV, cleared.
run log | grep -q '従業員情報の更新' || fail "log show"
run log csv "$root/log.csv" >/dev/null || fail "log csv"
head -1 "$root/log.csv" | iconv -f CP932 -t UTF-8 | grep -q '^日時, 内容' || fail "log csv header"
run log clear 2>/dev/null; [ $? -eq 2 ] || fail "log clear without --yes"
run log clear --yes || fail "log clear"
[ -z "$(run log)" ] || fail "cleared log not empty"
exit 0
