#!/usr/bin/env bash
# The papers of the year's slips end to end: the employees' 源泉徴収票 PDF shows every amount of
# `yearend slip` for each kind of slip and holds no 個人番号 anywhere; the municipal 個人別明細書
# holds them; each 総括表 counts its municipality's slips and a municipality without 指定番号
# is named; the 合計表 sheet shows `yearend totals`; mail taxslip attaches the PDF only for
# consenting employees with an address. Every file 0600.
set -u
cli=$1
base=${KEEP:-$(mktemp -d)}
[ -n "${KEEP:-}" ] || trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { "$cli" --base "$base/data" "$@"; }
command -v pdftotext >/dev/null || { echo "pdftotext is not installed"; exit 77; }

kihon='"Kihon":{"Syamei":"帳票商事","Nissu":21,"Jikan":168,"Sikyubi":25,"SikyuKbn":0,"KoyRitu":0.55,
 "KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15}'
make_run() { # k retired-field
    syain='"Syain":[
 {"slot":1,"Simei":"住宅　一郎","UniqueKey":"k1","Keitai":1,"Chingin1":420000,"Kenkou":true,
  "KenhoRyo":20685,"NenHoken":true,"KoseiRyo":38430,"Koyou":true,"Tanjobi":19800101,"MailAdrs":"ichiro@example.jp"},
 {"slot":2,"Simei":"退職　二郎","UniqueKey":"k2","Keitai":1,"Chingin1":250000,"Kenkou":true,
  "KenhoRyo":12805,"NenHoken":true,"KoseiRyo":23790,"Koyou":true,"MailAdrs":"jiro@example.jp"'"$2"'},
 {"slot":3,"Simei":"乙欄　三子","UniqueKey":"k3","Keitai":1,"Chingin1":100000,"Zeigaku":1},
 {"slot":4,"Simei":"転職　四郎","UniqueKey":"k4","Keitai":1,"Chingin1":280000,"Kenkou":true,
  "KenhoRyo":13790,"NenHoken":true,"KoseiRyo":25620,"Koyou":true,"MailAdrs":"shiro@example.jp"}]'
    echo "{$kihon,$syain}" | run period import --year 2026 --period "$1" >/dev/null 2>&1 || fail "import $1"
    run calc --year 2026 --period "$1" --save >/dev/null 2>&1 || fail "calc $1"
}
for k in 1 2 3 4 5 6; do make_run $k ""; done
for k in 7 8 9 10 11 12; do make_run $k ',"TaiYMD":"080630"'; done

echo '{"Company":{"Address":"東京都千代田区1-1","Tel":"03-1234-5678","HouNo":"1234567890123"},
 "Municipalities":[{"Code":"131016","Name":"千代田区","Designation":"00012345"},
                   {"Code":"141003","Name":"横浜市"}],
 "Employees":[{"Slot":1,"Kana":"ジュウタク　イチロウ","Post":"課長","Hired":"2010-04-01",
               "Address":"東京都千代田区2-2","Municipality":"131016","EDelivery":"2026-11-01"},
              {"Slot":2,"Hired":"2026-01-05","Municipality":"141003","Ordinary":"普F"},
              {"Slot":3,"Municipality":"131016","Ordinary":"普B","EDelivery":"2026-11-02"},
              {"Slot":4,"Municipality":"141003","Hired":"2026-04-01"}]}' |
    run yearend payees --year 2026 --save >/dev/null || fail "payees"

# The personal numbers: the employee's, the spouse's and six dependants' (the fifth of each kind
# is named in 摘要, its number in the municipal copy's 5人目以降 boxes).
mynos="801234567899 802345678912 803456789124 804567891234 805678912342 806789123459 807891234563"
echo '{"MyNo":"801234567899","HousingCredit":400000,
 "Housing":[{"Start":"2024-03-20","Kind":1,"Balance":25000000}],
 "Insurance":{"LifeNew":80000,"Earthquake":30000},
 "Spouse":{"Name":"住宅　花子","Kana":"ジュウタク　ハナコ","MyNo":"802345678912","Birth":"1982-02-02","Income":0},
 "Relatives":[{"Name":"長男","MyNo":"803456789124","Birth":"2001-01-01"},
              {"Name":"次男","MyNo":"804567891234","Birth":"2002-01-01","Nonresident":true},
              {"Name":"三男","Birth":"2003-01-01"},{"Name":"四男","Birth":"2004-01-01"},
              {"Name":"五男","MyNo":"805678912342","Birth":"1999-01-01"},
              {"Name":"長女","MyNo":"806789123459","Birth":"2015-01-01"},
              {"Name":"次女","Birth":"2016-01-01"},{"Name":"三女","Birth":"2017-01-01"},
              {"Name":"四女","Birth":"2018-01-01"},
              {"Name":"五女","MyNo":"807891234563","Birth":"2019-01-01"}]}' |
    run yearend declare --year 2026 --key k1 --save >/dev/null || fail "declare k1"
echo '{"Previous":{"Pay":900000,"Tax":20000,"Social":130000}}' |
    run yearend declare --year 2026 --key k4 --save >/dev/null || fail "declare k4"
for s in 1 2 3 4; do run yearend slip --year 2026 --slot $s --json >"$base/s$s.json" 2>/dev/null || fail "slip $s"; done
run yearend totals --year 2026 --json >"$base/t.json" 2>/dev/null || fail "totals"

# Every amount of each slip, as printed ("1,234,567"), and the names.
amounts() { python3 -c "
import json
s = json.load(open('$base/s$1.json'))
def walk(v):
    if isinstance(v, bool): return
    if isinstance(v, int):
        if v: print(f'{v:,}')
    elif isinstance(v, dict):
        for x in v.values(): walk(x)
for k, v in s.items():
    if k not in ('Slot', 'Dependants', 'Disabled'): walk(v)
"; }
run report taxslip --year 2026 --all --pdf "$base/slips.pdf" >"$base/out" 2>/dev/null || fail "report taxslip"
[ "$(stat -c %a "$base/slips.pdf")" = 600 ] || fail "slips.pdf is not 0600"
grep -q '^pages: 2$' "$base/out" || fail "four slips are not two sheets: $(cat "$base/out")"
pdftotext -layout "$base/slips.pdf" "$base/slips.txt" || fail "pdftotext"
for s in 1 2 3 4; do
    n=0
    for a in $(amounts $s); do
        grep -qF -- "$a" "$base/slips.txt" || fail "slip $s: amount $a is not printed"
        n=$((n + 1))
    done
    [ $n -ge 2 ] || fail "slip $s has only $n amounts"
done
python3 -c "import json; assert json.load(open('$base/s1.json'))['HousingCreditAvailable'] == 400000" || fail "no 可能額"
for t in 住宅 長男 四男 ジュウタク 給与所得の源泉徴収票 受給者交付用 前職分 '(1) 五男' \
         '(2) 五女（年少）' 東京都千代田区1-1 03-1234-5678 25,000,000; do
    grep -qF -- "$t" "$base/slips.txt" || fail "'$t' is not on the slips"
done
# 居住開始年月日 in its 年・月・日 cells, the 区分 as the form writes it.
grep -qE '令和6 +3 +20 +住' "$base/slips.txt" || fail "the loan's date and 区分 are not in their cells"

# No 個人番号 on the employee's copy: neither in the text nor in the file's bytes.
tr -d ' \n' <"$base/slips.txt" >"$base/slips.flat"
grep -q 1234567890123 "$base/slips.flat" && fail "the employee's copy shows the 法人番号"
for m in $mynos; do
    grep -q "$m" "$base/slips.flat" && fail "the employee's copy shows the 個人番号 $m"
    grep -aq "$m" "$base/slips.pdf" && fail "the employee's copy's bytes hold the 個人番号 $m"
done

# One employee by slot or key: one sheet.
run report taxslip --year 2026 --key k4 --ops "$base/one.ops" >"$base/out" 2>/dev/null || fail "taxslip --key"
grep -q '^pages: 1$' "$base/out" || fail "--key: $(cat "$base/out")"
grep -q '転職　四郎' "$base/one.ops" && ! grep -q '住宅　一郎' "$base/one.ops" || fail "--key printed another employee"
run report taxslip --year 2026 --slot 9 --ops - >/dev/null 2>&1
[ $? -eq 2 ] || fail "a slot without an employee is not refused with 2"

# The municipal copies: the numbers are there; each 総括表 counts its own slips.
run report municipal --year 2026 --pdf "$base/city.pdf" >"$base/out" 2>"$base/err" || fail "report municipal"
[ "$(stat -c %a "$base/city.pdf")" = 600 ] || fail "city.pdf is not 0600"
grep -q '横浜市（141003）の指定番号が未入力です' "$base/err" || fail "no warning on stderr: $(cat "$base/err")"
pdftotext -layout "$base/city.pdf" "$base/city.txt"
grep -q '横浜市（141003）の指定番号が未入力です' "$base/city.txt" || fail "no printed warning"
tr -d ' \n' <"$base/city.txt" >"$base/city.flat"
for m in $mynos; do
    grep -q "$m" "$base/city.flat" || fail "the municipal copy lacks the 個人番号 $m"
done
grep -q 1234567890123 "$base/city.flat" || fail "the municipal copy lacks the 法人番号"
grep -q '^pages: 4$' "$base/out" || fail "municipal pages: $(cat "$base/out")"
for code in 131016 141003; do
    run report municipal --year 2026 --city $code --pdf "$base/c$code.pdf" >/dev/null 2>&1 || fail "--city $code"
    pdftotext -layout "$base/c$code.pdf" "$base/c$code.txt"
    want=$(python3 -c "
import json
S = [json.load(open('$base/s%d.json' % i)) for i in (1, 2, 3, 4)]
mine = [s for s in S if s['Municipality'] == '$code']
M = {m['Code']: m for m in json.load(open('$base/t.json'))['Municipalities']}[ '$code']
assert M['Reported'] == len(mine), (M, len(mine))
print(len(mine), len([s for s in mine if not s['Ordinary']]), len([s for s in mine if s['Ordinary']]),
      len([s for s in mine if s['Left']]), ' '.join(sorted(s['Ordinary'] for s in mine if s['Ordinary'])))")
    read -r reported special ordinary leavers reasons <<<"$want"
    grep -q "報告人員 *${reported}人（うち退職者 ${leavers}人）" "$base/c$code.txt" || fail "$code: 報告人員 is not $reported"
    grep -q "特別徴収対象者 *${special}人" "$base/c$code.txt" || fail "$code: 特別徴収 is not $special"
    grep -q "普通徴収対象者 *${ordinary}人" "$base/c$code.txt" || fail "$code: 普通徴収 is not $ordinary"
    grep -q "受給者総人員 *4人" "$base/c$code.txt" || fail "$code: 受給者総人員"
    for r in $reasons; do
        grep -q "^ *$r .* 1人" "$base/c$code.txt" || fail "$code: reason $r not counted"
    done
    [ "$(grep -c '個人別明細書' "$base/c$code.txt")" -eq "$reported" ] || fail "$code: not $reported slips"
done
grep -q '00012345' "$base/c131016.txt" || fail "the 指定番号 is not printed"
run report municipal --year 2026 --city 999999 --ops - >/dev/null 2>&1 && fail "a city without employees printed"

# The 合計表 figures.
run report taxtotals --year 2026 --pdf "$base/totals.pdf" >/dev/null 2>&1 || fail "report taxtotals"
pdftotext -layout "$base/totals.pdf" "$base/totals.txt"
for v in $(python3 -c "
import json
t = json.load(open('$base/t.json'))['Summary']
print(f\"{t['Payment']:,}円 {t['Tax']:,}円 {t['People']}人 {t['PeopleWithoutTax']}人\")"); do
    grep -qF -- "$v" "$base/totals.txt" || fail "合計表: $v is not printed"
done
grep -q '（Ａ）俸給' "$base/totals.txt" && grep -q '（Ｂ）源泉徴収票を提出するもの' "$base/totals.txt" || fail "合計表: no Ａ row or no note on Ｂ"

# Mail: only the consenting employee with an address gets a message; the PDF inside is theirs.
out=$(run mail taxslip --year 2026 --all --eml "$base/mail" --date 'Sun, 13 Dec 2026 09:30:00 +0900' 2>/dev/null) || fail "mail taxslip: $out"
expected="written: $base/mail/令和8年分源泉徴収票[住宅　一郎].eml (住宅　一郎 <ichiro@example.jp>)
skipped: 退職　二郎 <jiro@example.jp>: 電子交付の同意が登録されていません
skipped: 乙欄　三子 <>: メールアドレスが登録されていません
skipped: 転職　四郎 <shiro@example.jp>: 電子交付の同意が登録されていません"
[ "$out" = "$expected" ] || fail "mail taxslip said:
$out"
eml="$base/mail/令和8年分源泉徴収票[住宅　一郎].eml"
[ "$(stat -c %a "$eml")" = 600 ] || fail "the message is not 0600"
[ "$(ls "$base/mail" | wc -l)" -eq 1 ] || fail "left in the folder: $(ls "$base/mail")"
python3 - "$eml" "$base/att.pdf" <<'PY' || fail "the mail parser disagrees"
import email, email.policy, sys
msg = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
assert msg['To'] == 'ichiro@example.jp', msg['To']
assert str(msg['Subject']) == '令和8年分 給与所得の源泉徴収票', msg['Subject']
parts = [p for p in msg.iter_attachments()]
assert len(parts) == 1 and parts[0].get_content_type() == 'application/pdf', parts
assert parts[0].get_filename() == '令和8年分源泉徴収票[住宅　一郎].pdf', parts[0].get_filename()
open(sys.argv[2], 'wb').write(parts[0].get_content())
assert '源泉徴収票' in msg.get_body(('plain',)).get_content()
PY
pdftotext -layout "$base/att.pdf" - | tr -d ' \n' >"$base/att.flat"
grep -qF "$(python3 -c "import json; print(f\"{json.load(open('$base/s1.json'))['Payment']:,}\")")" "$base/att.flat" ||
    fail "the attachment is not the employee's slip"
grep -q 転職 "$base/att.flat" && fail "the attachment holds another employee"
for m in $mynos; do grep -q "$m" "$base/att.flat" && fail "the mailed copy shows $m"; done

# Handed to the mail program: the PDF in a private run folder, the address as its last argument.
mkdir -p "$base/bin"
cat >"$base/bin/xdg-email" <<'SH'
#!/usr/bin/env bash
prev=
for a in "$@"; do
    [ "$prev" = --attach ] && echo "attach $(stat -c %a "$a") $(head -c 5 "$a")" >>"$MAIL_LOG"
    prev=$a
done
echo "to ${*: -1}" >>"$MAIL_LOG"
SH
chmod +x "$base/bin/xdg-email"
export MAIL_LOG="$base/calls.log" XDG_CACHE_HOME="$base/cache"
out=$(PATH="$base/bin:$PATH" run mail taxslip --year 2026 --slot 1 --send 2>/dev/null) || fail "--send: $out"
[ "$out" = "handed to the mail program: 住宅　一郎 <ichiro@example.jp>" ] || fail "--send said: $out"
[ "$(cat "$MAIL_LOG")" = "attach 600 %PDF-
to ichiro@example.jp" ] || fail "xdg-email got: $(cat "$MAIL_LOG")"
out=$(PATH="$base/bin:$PATH" run mail taxslip --year 2026 --key k4 --send 2>/dev/null)
[ "$out" = "skipped: 転職　四郎 <shiro@example.jp>: 電子交付の同意が登録されていません" ] || fail "--key k4 said: $out"
echo ok
