#!/usr/bin/env bash
# Pay slips as images and mail, as a user runs them: images baseline 1050 x 740 with safe,
# unique names; messages handed to a stand-in xdg-email that fails for the second of three
# employees; hostile addresses never passed on; .eml files that a real mail parser reads.
set -u
cli=$1
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
data="$base/settings"
mkdir -p "$data"
export XDG_CACHE_HOME="$base/cache"

kihon='"Kihon":{"Syamei":"テスト商事","Nissu":21,"Jikan":168,"Sikyubi":25,"KoyRitu":0.5,"KenRitu":4.955,"KaiRitu":0.81,"NenRitu":9.15}'
syain='"Syain":[
 {"slot":1,"Simei":"月給　一郎","UniqueKey":"260101_090001","Keitai":1,"Chingin1":245000,"MailAdrs":"ichiro@example.jp"},
 {"slot":2,"Simei":"営業/二郎","UniqueKey":"260101_090002","Keitai":1,"Chingin1":200000,"MailAdrs":"jiro@example.jp"},
 {"slot":3,"Simei":"月給　一郎","UniqueKey":"260101_090003","Keitai":1,"Chingin1":210000,"MailAdrs":" ichiro2@example.jp "},
 {"slot":4,"Simei":"悪意　四郎","UniqueKey":"260101_090004","Keitai":1,"Chingin1":1,"MailAdrs":"a@x.jp,boss@y.jp"},
 {"slot":5,"Simei":"悪意　五郎","UniqueKey":"260101_090005","Keitai":1,"Chingin1":1,"MailAdrs":"a@x.jp?bcc=boss@y.jp"},
 {"slot":6,"Simei":"悪意　六郎","UniqueKey":"260101_090006","Keitai":1,"Chingin1":1,"MailAdrs":"-oFoo@x.jp"},
 {"slot":7,"Simei":"悪意　七郎","UniqueKey":"260101_090007","Keitai":1,"Chingin1":1,"MailAdrs":"a b@x.jp"},
 {"slot":8,"Simei":"退職　八郎","UniqueKey":"260101_090008","Keitai":1,"Chingin1":1,"MailAdrs":"hachi@example.jp","TaiYMD":"260331"},
 {"slot":9,"Simei":"無登録　九郎","UniqueKey":"260101_090009","Keitai":1,"Chingin1":1}]'
echo "{$kihon,$syain}" | "$cli" --base "$data" period import --year 2026 --period 4 || fail "import"
# The saved mail text: a blank line and leading blanks inside it.
printf '[MailText]\r\nLineCount=3\r\nLine1="お疲れさまです。"\r\nLine2=""\r\nLine3="  今月の給与明細書を送ります。"\r\n' |
    iconv -f UTF-8 -t CP932 >"$data/Orvane.ini" || fail "settings"

# ---- images ----
out=$("$cli" --base "$data" report slips --year 2026 --period 4 --jpeg "$base/img") || fail "--jpeg"
[ "$(grep -c '^written: ' <<<"$out")" -eq 8 ] || fail "images written: $out"
for f in '給与08-04[月給　一郎].jpg' '給与08-04[月給　一郎] (2).jpg' '給与08-04[営業_二郎].jpg'; do
    [ -f "$base/img/$f" ] || fail "no image $f: $(ls "$base/img")"
    info=$(file -b "$base/img/$f")
    for want in baseline 1050x740 'components 3'; do
        grep -qF "$want" <<<"$info" || fail "$f: '$want' not in: $info"
    done
    [ "$(stat -c %a "$base/img/$f")" = 600 ] || fail "$f is not private"
done
[ "$(stat -c %a "$base/img")" = 700 ] || fail "image folder is not private"
cmp -s "$base/img/給与08-04[月給　一郎].jpg" "$base/img/給与08-04[月給　一郎] (2).jpg" &&
    fail "two employees of the same name share one image"
find "$base" -name '*二郎*' ! -path "$base/img/*" | grep -q . && fail "a / in the name left the folder"

# ---- handed to the mail program ----
mkdir -p "$base/bin"
cat >"$base/bin/xdg-email" <<'SH'
#!/usr/bin/env bash
# Records the call on one line (arguments separated by US, line breaks in them as RS) and
# whether the attachment is there, private.
{ printf '%s\037' "$@" | tr '\n' '\036'; echo; } >>"$MAIL_LOG"
prev=
for a in "$@"; do
    [ "$prev" = --attach ] && { [ -f "$a" ] && echo "attachment $(stat -c %a "$a")" || echo "no attachment"; } >>"$MAIL_LOG"
    prev=$a
done
case "${*: -1}" in jiro@*) exit 4 ;; esac
exit 0
SH
chmod +x "$base/bin/xdg-email"
# An earlier run's folder older than a week goes; a recent one stays.
mkdir -p "$XDG_CACHE_HOME/orvane2/mail/run-old" "$XDG_CACHE_HOME/orvane2/mail/run-recent"
touch -d '8 days ago' "$XDG_CACHE_HOME/orvane2/mail/run-old"
touch -d '6 days ago' "$XDG_CACHE_HOME/orvane2/mail/run-recent"
export MAIL_LOG="$base/calls.log"
out=$(PATH="$base/bin:$PATH" "$cli" --base "$data" mail slips --year 2026 --period 4 --send)
rc=$?
[ $rc -eq 1 ] || fail "a failed hand-off must fail the run (exit $rc)"
expected='handed to the mail program: 月給　一郎 <ichiro@example.jp>
failed: 営業/二郎 <jiro@example.jp>: xdg-email: メールソフトが受け付けませんでした
handed to the mail program: 月給　一郎 <ichiro2@example.jp>
skipped: 悪意　四郎 <a@x.jp,boss@y.jp>: unusable address
skipped: 悪意　五郎 <a@x.jp?bcc=boss@y.jp>: unusable address
skipped: 悪意　六郎 <-oFoo@x.jp>: unusable address
skipped: 悪意　七郎 <a b@x.jp>: unusable address
skipped: 無登録　九郎 <>: メールアドレスが登録されていません'
[ "$out" = "$expected" ] || fail "mail --send said:
$out"
[ "$(grep -c 'example.jp' "$MAIL_LOG")" -eq 3 ] || fail "calls: $(cat "$MAIL_LOG")"
[ "$(grep -c '^attachment 600$' "$MAIL_LOG")" -eq 3 ] || fail "attachment missing at call time: $(cat "$MAIL_LOG")"
grep -qE 'boss@|-oFoo|a b@|hachi@' "$MAIL_LOG" && fail "a hostile or retired address was passed on"
first=$(head -1 "$MAIL_LOG" | tr '\037' '\n')
[ "$(sed -n 1,4p <<<"$first")" = $'--utf8\n--subject\n令和8年4月分 給与明細書\n--body' ] || fail "arguments: $first"
[ "$(sed -n 5p <<<"$first")" = $'お疲れさまです。\036\036  今月の給与明細書を送ります。' ] ||
    fail "body: $first"
attach=$(sed -n '/^--attach$/{n;p}' <<<"$first")
case "$attach" in "$XDG_CACHE_HOME"/orvane2/mail/run-*/給与08-04\[月給　一郎\].jpg) ;; *) fail "attachment at $attach" ;; esac
[ -f "$attach" ] || fail "the attachment was deleted before the mail program read it"
[ "$(stat -c %a "$(dirname "$attach")")" = 700 ] || fail "run folder not private"
find "$data" -name '*.jpg' | grep -q . && fail "images written into the data folder"
[ -d "$XDG_CACHE_HOME/orvane2/mail/run-old" ] && fail "a run folder older than a week was kept"
[ -d "$XDG_CACHE_HOME/orvane2/mail/run-recent" ] || fail "a recent run folder was removed"

# No mail program: refused, pointing at .eml files.
mkdir -p "$base/empty"
err=$(PATH="$base/empty" "$cli" --base "$data" mail slips --year 2026 --period 4 --send 2>&1) &&
    fail "--send without xdg-email succeeded"
grep -qF -- '--eml' <<<"$err" || fail "no hint at --eml: $err"

# ---- .eml files ----
date='Sun, 13 Dec 2026 09:30:00 +0900'
out=$("$cli" --base "$data" mail slips --year 2026 --period 4 --slot 1 --eml "$base/eml" --date "$date") ||
    fail "--eml: $out"
eml="$base/eml/給与08-04[月給　一郎].eml"
[ "$out" = "written: $base/eml/給与08-04[月給　一郎].eml (月給　一郎 <ichiro@example.jp>)" ] || fail "--eml said: $out"
cp "$eml" "$base/first.eml"
"$cli" --base "$data" mail slips --year 2026 --period 4 --slot 1 --eml "$base/eml" --date "$date" >/dev/null ||
    fail "--eml again"
cmp "$eml" "$base/first.eml" || fail "the same message gave different bytes"
python3 - "$eml" "$base/img/給与08-04[月給　一郎].jpg" <<'PY' || fail "the mail parser disagrees"
import email, email.policy, sys
msg = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
assert not msg.defects, msg.defects
assert msg['To'] == 'ichiro@example.jp', msg['To']
assert msg['Subject'] == '令和8年4月分 給与明細書', msg['Subject']
assert msg['Date'] == 'Sun, 13 Dec 2026 09:30:00 +0900', msg['Date']
body = msg.get_body(('plain',)).get_content()
assert body == 'お疲れさまです。\r\n\r\n  今月の給与明細書を送ります。', repr(body)
atts = list(msg.iter_attachments())
assert len(atts) == 1
a = atts[0]
assert a.get_content_type() == 'image/jpeg'
assert a.get_filename() == '給与08-04[月給　一郎].jpg', a.get_filename()
assert a.get_payload(decode=True) == open(sys.argv[2], 'rb').read(), 'attachment differs from --jpeg'
raw = open(sys.argv[1], 'rb').read()
long = [l for l in raw.split(b'\r\n') if len(l) > 78]
assert not long, long
# The name as older mail programs read it: Content-Type's name= in RFC 2047 encoded words.
from email.header import decode_header, make_header
old = email.message_from_bytes(raw)
part = [p for p in old.walk() if p.get_content_type() == 'image/jpeg'][0]
name = str(make_header(decode_header(part.get_param('name'))))
assert name == '給与08-04[月給　一郎].jpg', name
PY
# A header cannot be smuggled in through the date.
"$cli" --base "$data" mail slips --year 2026 --period 4 --eml "$base/eml" --date $'x\r\nBcc: a@b.jp' 2>/dev/null &&
    fail "a date with a line break was accepted"
exit 0
