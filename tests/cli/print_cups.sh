#!/usr/bin/env bash
# The real print path: a private CUPS daemon (its own configuration, spool and socket in a
# temporary folder, nothing of the machine's CUPS touched) with a PDF queue that writes each job
# to a file. A page goes through the report renderer and Qt's CUPS printing to that queue; the
# printed PDF must hold the title where the layout put it. A queue that does not exist must be
# an error, never a job on another printer. Skips (exit 77) only when cupsd cannot run here.
set -u
cli=$1
driver=$(dirname "$cli")/render_print_driver
fail() { echo "FAIL: $*" >&2; [ -f "${dir:-}/error_log" ] && tail -30 "$dir/error_log" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

[ -x "$driver" ] || fail "no $driver"
command -v cupsd >/dev/null || skip "cupsd is not installed"
for tool in lpadmin lpstat cupsaccept cupsreject pdftotext pdfinfo; do
    command -v $tool >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done

dir=$(mktemp -d)
cupsd_pid=
cleanup() {
    [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/spool" "$dir/cache" "$dir/state" "$dir/tmp" "$dir/ppd" "$dir/out" "$dir/home"
chmod 755 "$dir"
chmod 1777 "$dir/tmp" "$dir/out"
sock=$dir/cupsd.sock

# cupsd refuses to run its filters as root: as root they run as lp.
run_as=
[ "$(id -u)" -eq 0 ] && getent passwd lp >/dev/null && run_as=$'User lp\nGroup lp'
cat >"$dir/cups-files.conf" <<EOF
ServerRoot $dir
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
ServerBin /usr/lib/cups
DataDir /usr/share/cups
ErrorLog $dir/error_log
AccessLog $dir/access_log
PageLog $dir/page_log
FileDevice Yes
$run_as
EOF
cat >"$dir/cupsd.conf" <<EOF
Listen $sock
LogLevel debug
Browsing Off
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
# A PDF printer: CUPS' own pdftopdf prepares the job (copies, page size) and the result goes
# to the file unchanged. A4 and A5, the whole sheet printable, two trays.
cat >"$dir/orvtest.ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "ORVTEST.PPD"
*Manufacturer: "Orvane"
*Product: "(Test PDF printer)"
*ModelName: "Orvane test PDF printer"
*ShortNickName: "Orvane test PDF printer"
*NickName: "Orvane test PDF printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize A5/A5: "<</PageSize[420 595]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Page Region: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion A5/A5: "<</PageSize[420 595]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea A5/A5: "0 0 420 595"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension A5/A5: "420 595"
*OpenUI *InputSlot/Paper Source: PickOne
*OrderDependency: 20 AnySetup *InputSlot
*DefaultInputSlot: Auto
*InputSlot Auto/Automatic: ""
*InputSlot Tray2/Tray 2: ""
*CloseUI: *InputSlot
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 20 AnySetup *Resolution
*DefaultResolution: 600dpi
*Resolution 600dpi/600 dpi: ""
*CloseUI: *Resolution
EOF

cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/cupsd.out" 2>&1 &
cupsd_pid=$!
for _ in $(seq 1 50); do
    [ -S "$sock" ] && break
    kill -0 "$cupsd_pid" 2>/dev/null || break
    sleep 0.2
done
if ! [ -S "$sock" ]; then
    cat "$dir/cupsd.out" "$dir/error_log" 2>/dev/null | tail -15
    skip "the private cupsd did not start"
fi

export CUPS_SERVER=$sock HOME=$dir/home QT_QPA_PLATFORM=offscreen
# A queue name far past 31 bytes: the whole name must reach the printer.
queue=orvane_test_pdf_printer_on_the_second_floor_by_the_window_$(printf 'q%.0s' $(seq 1 40))
out=$dir/out/printed.pdf
wait_printed() { # [QUEUE FILE] the job left the queue and its file is written
    local q=${1:-$queue} f=${2:-$out}
    for _ in $(seq 1 150); do
        [ -z "$(lpstat -o "$q" 2>/dev/null)" ] && [ -s "$f" ] && return 0
        sleep 0.2
    done
    fail "nothing printed to $f, or the job is still queued"
}
lpadmin -p "$queue" -E -v "file://$out" -P "$dir/orvtest.ppd" || fail "lpadmin"
lpstat -p "$queue" >/dev/null || fail "queue $queue not listed"

"$driver" --list | grep -qx "$queue" || fail "the queue is not among the installed printers"

# A queue that does not exist: an error naming it, and no job anywhere.
if "$driver" --printer "no_such_$queue" >"$dir/missing.txt" 2>&1; then
    fail "a missing queue printed: $(cat "$dir/missing.txt")"
fi
grep -q "no_such_$queue" "$dir/missing.txt" || fail "the error does not name the queue: $(cat "$dir/missing.txt")"

used=$("$driver" --printer "$queue" --options "InputSlot=Tray2") || fail "print: $used"
[ "$used" = "printer: $queue" ] || fail "reported '$used'"

wait_printed
grep -q '\[Job 1\] argv\[5\]=.*InputSlot=Tray2' "$dir/error_log" || fail "the print dialog's CUPS options did not reach the queue"

pdfinfo "$out" | grep -Eq "Page size: +595(\.[0-9]+)? x 84[12]" || fail "not A4: $(pdfinfo "$out" | grep 'Page size')"
# The title's cell was laid out at (80, 20) mm: 226.77, 56.69 pt from the sheet's top-left.
bbox=$(pdftotext -bbox "$out" - | grep '>給与明細書<') || fail "title not found: $(pdftotext "$out" -)"
x=$(sed -E 's/.*xMin="([0-9.]+)".*/\1/' <<<"$bbox")
y=$(sed -E 's/.*yMin="([0-9.]+)".*/\1/' <<<"$bbox")
awk -v x="$x" -v y="$y" 'BEGIN {
    dx = x - 80 * 72 / 25.4; dy = y - 20 * 72 / 25.4
    if (dx < 0) dx = -dx; if (dy < 0) dy = -dy
    exit !(dx <= 1.5 && dy <= 1.5) }' || fail "title at ($x, $y) pt, expected (226.77, 56.69) within 1.5 pt"

# The job's paper, orientation, tray, colour and copies reach the queue: A5 landscape from the
# lower tray in black and white, two copies.
rm -f "$out"
"$driver" --printer "$queue" --paper 11 --orientation 2 --tray 2 --color 1 --copies 2 >/dev/null ||
    fail "print A5"
wait_printed
info=$(pdfinfo "$out")
# A landscape job comes out on the A5 sheet as it is fed, CUPS turning the page onto it.
grep -Eq "Page size: +420(\.[0-9]+)? x 595" <<<"$info" || fail "not A5: $(grep 'Page size' <<<"$info")"
# The queue makes the copies (the file holds the job once): the filters are told two copies.
grep -q '\[Job 2\] argv\[4\]="2"' "$dir/error_log" || fail "the copies did not reach the queue"
for option in media=A5 media-source=bottom print-color-mode=monochrome; do
    grep -q "\\[Job 2\\] argv\\[5\\]=.*$option" "$dir/error_log" || fail "$option did not reach the queue"
done

# A queue that refuses jobs: an error with the server's reason, not a job silently lost.
cupsreject -r "paper jam" "$queue" || fail "cupsreject"
if "$driver" --printer "$queue" >"$dir/refused.txt" 2>&1; then
    fail "a refused job counted as printed: $(cat "$dir/refused.txt")"
fi
grep -q "印刷を開始できません" "$dir/refused.txt" || fail "no error for a refused job: $(cat "$dir/refused.txt")"
cupsaccept "$queue" || fail "cupsaccept"
echo "printed on $queue: title at ($x, $y) pt"

# A queue as an office laser describes itself: 12 pt of every edge cannot be printed on. The
# page must still come out on the sheet the job asked for, turned when the report lies across
# it, with every position where the layout put it (full-page coordinates).
sed -e 's|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: "12 12 583 830"|' \
    -e 's|^\*ImageableArea A5/A5: .*|*ImageableArea A5/A5: "12 12 408 583"|' \
    "$dir/orvtest.ppd" >"$dir/margins.ppd"
grep -q '"12 12 583 830"' "$dir/margins.ppd" || fail "the margin PPD was not made"
mqueue=orvane_test_office_laser
mout=$dir/out/margins.pdf
lpadmin -p "$mqueue" -E -v "file://$mout" -P "$dir/margins.ppd" || fail "lpadmin $mqueue"
# word_at FILE WORD: "xMin yMin" of the word's box in points from the top-left corner.
word_at() {
    pdftotext -bbox "$1" - | grep -m1 ">$2<" |
        sed -E 's/.*xMin="([0-9.]+)" yMin="([0-9.]+)".*/\1 \2/'
}
# near X Y MX MY: (X, Y) pt is within 1.5 pt of (MX, MY) mm.
near() {
    awk -v x="$1" -v y="$2" -v mx="$3" -v my="$4" 'BEGIN {
        dx = x - mx * 72 / 25.4; dy = y - my * 72 / 25.4
        if (dx < 0) dx = -dx; if (dy < 0) dy = -dy
        exit !(x != "" && dx <= 1.5 && dy <= 1.5) }'
}
rm -f "$mout"
"$driver" --printer "$mqueue" >/dev/null || fail "print portrait on $mqueue"
wait_printed "$mqueue" "$mout"
info=$(pdfinfo "$mout")
grep -Eq "Page size: +595(\.[0-9]+)? x 84[12]" <<<"$info" || fail "portrait on $mqueue: $(grep 'Page size' <<<"$info")"
grep -Eq "Page rot: +0" <<<"$info" || fail "portrait on $mqueue turned: $(grep 'Page rot' <<<"$info")"
read -r x y <<<"$(word_at "$mout" 給与明細書)"
near "$x" "$y" 80 20 || fail "portrait on $mqueue: title at ($x, $y) pt, laid out at (80, 20) mm"

# Landscape: the sheet is A4 as it is fed and the page is turned a quarter onto it, so a word
# laid out at (X, Y) mm lies across the sheet with its box taller than wide: turned
# anticlockwise its box starts Y from the left edge and ends X from the bottom edge (clockwise: Y
# from the right edge, X from the top). 「合計」 at (260, 190) mm is beyond any portrait sheet.
rm -f "$mout"
"$driver" --printer "$mqueue" --landscape >/dev/null || fail "print landscape on $mqueue"
wait_printed "$mqueue" "$mout"
info=$(pdfinfo "$mout")
grep -Eq "Page size: +595(\.[0-9]+)? x 84[12]" <<<"$info" ||
    fail "landscape on $mqueue: not on the A4 sheet as fed: $(grep 'Page size' <<<"$info")"
grep -Eq "Page rot: +0" <<<"$info" || fail "landscape on $mqueue: $(grep 'Page rot' <<<"$info")"
# turned FILE WORD X Y: the word's box is turned a quarter and at (X, Y) mm of the landscape page.
turned() {
    local box
    box=$(pdftotext -bbox "$1" - | grep -m1 ">$2<" |
        sed -E 's/.*xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)".*/\1 \2 \3 \4/')
    [ -n "$box" ] || { echo "not printed"; return 1; }
    awk -v b="$box" -v mx="$3" -v my="$4" 'BEGIN {
        split(b, v, " "); x0 = v[1]; y0 = v[2]; x1 = v[3]; y1 = v[4]
        X = mx * 72 / 25.4; Y = my * 72 / 25.4
        if (!(y1 - y0 > x1 - x0)) { print "upright box " b; exit 1 }
        a = (x0 - Y) ^ 2 < 2.25 && (842 - y1 - X) ^ 2 < 2.25   # anticlockwise
        c = (595 - x1 - Y) ^ 2 < 2.25 && (y0 - X) ^ 2 < 2.25   # clockwise
        if (!(a || c)) { print "box " b; exit 1 } }'
}
why=$(turned "$mout" 給与明細書 80 20) || fail "landscape on $mqueue: title not at (80, 20) mm: $why"
why=$(turned "$mout" 合計 260 190) || fail "landscape on $mqueue: 合計 not at (260, 190) mm: $why"
echo "printed on $mqueue: portrait and landscape in place"

# The same through orvane2-cli: a pay slip printed to the queue has its first heading where the
# slip's drawing operations put it.
if "$cli" --help 2>&1 | grep -q "report slips"; then
    base=$dir/company
    mkdir -p "$base"
    echo '{"Kihon":{"Syamei":"テスト商事","Sikyubi":25},"Syain":[{"slot":1,"Simei":"月給　一郎",
        "UniqueKey":"260101_090001","Keitai":1,"Chingin1":245000}]}' |
        "$cli" --base "$base" period import --year 2026 --period 4 || fail "import"
    slips() { "$cli" --base "$base" report slips --year 2026 --period 4 --all "$@"; }
    slips --ops "$dir/slips.ops" >/dev/null || fail "report slips --ops"
    op=$(grep -m1 -E '^text [0-9.]+ [0-9.]+ "[^" ]+"' "$dir/slips.ops") || fail "no heading in the slip"
    read -r _ mx my word _ <<<"$op"
    word=${word//\"/}
    rm -f "$out"
    slips --printer "$queue" >/dev/null || fail "report slips --printer"
    wait_printed
    bbox=$(pdftotext -bbox "$out" - | grep -m1 ">$word<") || fail "'$word' not on the printed slip"
    x=$(sed -E 's/.*xMin="([0-9.]+)".*/\1/' <<<"$bbox")
    y=$(sed -E 's/.*yMin="([0-9.]+)".*/\1/' <<<"$bbox")
    awk -v x="$x" -v y="$y" -v mx="$mx" -v my="$my" 'BEGIN {
        dx = x - mx * 72 / 25.4; dy = y - my * 72 / 25.4
        if (dx < 0) dx = -dx; if (dy < 0) dy = -dy
        exit !(dx <= 1.5 && dy <= 1.5) }' ||
        fail "'$word' at ($x, $y) pt, laid out at ($mx, $my) mm"
    echo "slip printed on $queue: '$word' at ($x, $y) pt, laid out at ($mx, $my) mm"

    # The wage ledger lies across A4: on the office laser it is turned onto the sheet whole,
    # the bonus and total columns at the right-hand end included. ORV_PRINTED_LEDGER=FILE keeps
    # the printed file (to look at it).
    "$cli" --base "$base" report ledger --year 2026 --all --ops "$dir/ledger.ops" >/dev/null ||
        fail "report ledger --ops"
    rm -f "$mout"
    "$cli" --base "$base" report ledger --year 2026 --all --printer "$mqueue" >/dev/null ||
        fail "report ledger --printer $mqueue"
    wait_printed "$mqueue" "$mout"
    [ -n "${ORV_PRINTED_LEDGER:-}" ] && cp "$mout" "$ORV_PRINTED_LEDGER"
    for word in 冬期賞与 特別賞与; do
        op=$(grep -m1 -E "^text [0-9.]+ [0-9.]+ \"$word\"" "$dir/ledger.ops") || fail "no $word in the ledger"
        read -r _ mx my _ <<<"$op"
        why=$(turned "$mout" "$word" "$mx" "$my") ||
            fail "ledger on $mqueue: $word not at ($mx, $my) mm: $why"
    done
    echo "ledger printed on $mqueue: turned onto A4, the bonus columns in place"
fi
