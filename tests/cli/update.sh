#!/usr/bin/env bash
# The online update against a loopback HTTPS server with a CA made here: the version check
# (numeric comparison, empty and HTML answers, an http:// redirect, an untrusted certificate)
# and the table update (a good pack installed and listed; a changed byte, a foreign signature and
# a table out of range refused with the previous set kept and no staging left; what an interrupted
# install leaves behind, and updates killed at any moment).
set -u
cli=$1
tablepack=$(dirname "$cli")/../tools/bin/tablepack
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v openssl >/dev/null && command -v python3 >/dev/null || exit 77
[ -x "$tablepack" ] || fail "no tablepack beside $cli"

# A test CA and a certificate for 127.0.0.1 signed by it.
cd "$work"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 \
    -subj "/CN=Orvane2 test CA" >/dev/null 2>&1 || fail "CA"
openssl req -newkey rsa:2048 -nodes -keyout srv.key -out srv.csr -subj "/CN=127.0.0.1" \
    >/dev/null 2>&1 || fail "server key"
printf 'subjectAltName=IP:127.0.0.1\n' >ext.cnf
openssl x509 -req -in srv.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out srv.pem -days 3650 \
    -extfile ext.cnf >/dev/null 2>&1 || fail "server certificate"

mkdir -p www
cat >server.py <<'PY'
import http.server, ssl, sys, os
class H(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/plain/"):   # sends the client to plain HTTP
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:1" + self.path[6:])
            self.end_headers()
            return
        if self.path.startswith("/stall/"):   # accepts, then never sends the body
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.flush()
            import time
            time.sleep(600)
            return
        if self.path.startswith("/moved/"):   # an https redirect, which is followed
            self.send_response(301)
            self.send_header("Location", self.path[6:])
            self.end_headers()
            return
        super().do_GET()
    def log_message(self, *a): pass
os.chdir(sys.argv[1])
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), H)
s.handle_error = lambda *a: None   # a client killed in mid-transfer is expected
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(sys.argv[2], sys.argv[3])
s.socket = ctx.wrap_socket(s.socket, server_side=True)
open(sys.argv[4], "w").write(str(s.server_address[1]))
s.serve_forever()
PY
python3 server.py "$work/www" "$work/srv.pem" "$work/srv.key" "$work/port.txt" &
server=$!
for _ in $(seq 50); do [ -s port.txt ] && break; sleep 0.1; done
[ -s port.txt ] || fail "the test server did not start"
site="https://127.0.0.1:$(cat port.txt)"
export ORVANE2_CA_FILE="$work/ca.pem"
unset ORVANE2_UPDATE_SITE

# --- version check: the running version is 3.20 ---
"$cli" version | grep -q "Version 3.20" || fail "version: $("$cli" version)"
publish() { printf '%s' "$1" | iconv -f UTF-8 -t CP932 >www/version_info.dat; }
while IFS='|' read -r text expect; do
    publish "$(printf "$text")"
    out=$("$cli" update check --site "$site" 2>&1)
    rc=$?
    case $expect in
    newer) [ $rc = 0 ] && [[ $out == *使用中のバージョンより新しい物が公開されています* ]] ||
        fail "\"$text\" should be newer: rc=$rc $out" ;;
    newest) [ $rc = 0 ] && [ "$out" = "最新バージョンを使用中です。" ] ||
        fail "\"$text\" should be the newest: rc=$rc $out" ;;
    error) [ $rc != 0 ] && [[ $out == *インターネットから情報が取得できません。* ]] ||
        fail "\"$text\" should be an error: rc=$rc $out" ;;
    esac
done <<'CASES'
[Orvane2]\r\nVer=3.21\r\nUrl=x\r\nPage=https://example.org/changes\r\n|newer
[Orvane2]\r\nVer= 3.20 \r\n|newest
[Orvane2]\nVer=10.00\n|newer
[Orvane2]\r\nVer=3.3\r\n|newer
[Orvane2]\r\nVer=3.2\r\n|newest
[Fennik_Data]\r\n2027/03/01\r\n[Orvane2]\r\nVer=3.19\r\n|newest
[Orvane2]\r\nVer=9.99\r\n[Orvane2-Linux]\r\nReleasePage=https://example.org/r\r\nVersion=3.21\r\n|newer
|error
<html><body>Not here</body></html>\n|error
[Orvane2]\r\nVer=\r\n|error
[Orvane2]\r\nVer=3.2a\r\n|error
CASES
publish $'[Orvane2]\r\nVer=3.21\r\nUrl=x\r\nPage=https://example.org/changes\r\n'
"$cli" update check --site "$site" | grep -q "https://example.org/changes" || fail "no change page"
"$cli" update check --site "$site/moved" >/dev/null || fail "an https redirect was not followed"
ORVANE2_UPDATE_SITE="$site" "$cli" update check >/dev/null || fail "ORVANE2_UPDATE_SITE not used"
out=$("$cli" update check --site "$site/plain" 2>&1) && fail "an http:// redirect was followed"
[[ $out == *インターネットから情報が取得できません。* ]] || fail "redirect: $out"
"$cli" update check --site "http://127.0.0.1:$(cat port.txt)" 2>/dev/null && fail "http:// used"
# A site that answers and then sends nothing is given up after the low-speed time (30 s), not
# held for the whole transfer time (300 s).
start=$(date +%s)
timeout 120 "$cli" update check --site "$site/stall" >/dev/null 2>&1; rc=$?
[ $rc -ne 0 ] && [ $rc -ne 124 ] || fail "a stalled site: exit $rc after $(($(date +%s) - start)) s"
ORVANE2_CA_FILE= "$cli" update check --site "$site" 2>/dev/null && fail "the test CA was not needed"

# --- table update ---
# A program folder of its own, whose shipped tables are dated 2026-01-05.
prog=$work/prog
mkdir -p "$prog"
cp "$cli" "$prog/"
cp -r "$(dirname "$cli")/tables" "$prog/tables"
find "$prog/tables" -type f -exec touch -d 2026-01-05T12:00 {} +
pcli=$prog/orvane2-cli
base=$work/base
mkdir -p "$base"
"$tablepack" keygen key.sec key.pub || fail "keygen"
"$tablepack" keygen other.sec other.pub || fail "keygen other"
export ORVANE2_UPDATE_KEY=$work/key.pub
printf '[Orvane2-Linux]\r\nVersion=3.20\r\nTablePack=%s/pack/manifest.txt\r\n' "$site" >www/version_info.dat
makepack() { # makepack KEY [DATE]: the 2027 set as published on DATE (2027-03-01)
    rm -rf www/pack
    "$tablepack" make --key "$1" --published "${2:-2027-03-01}" --min-version 3.00 --out www/pack \
        "$prog/tables/2027" >/dev/null || fail "tablepack make"
}
listing() { "$pcli" --base "$base" tables --year 2027; }
nostaging() { ! ls -a "$base/tables" 2>/dev/null | grep -q '^\.staging' || fail "staging left: $1"; }

refused() { # refused WHY: the update fails and 2027 still comes from the shipped folder
    "$pcli" --base "$base" update tables --site "$site" --yes >out.txt 2>&1 && fail "$1 accepted"
    listing | grep -q "tables/2027 (shipped)" || fail "$1: previous set not used: $(listing)"
    nostaging "$1"
}
makepack key.sec
printf 'X' | dd of="www/pack/2027/税額表(給与).dat" bs=1 seek=100 conv=notrunc 2>/dev/null
refused "a changed byte"
grep -q "SHA-256" out.txt || fail "changed byte: $(cat out.txt)"
makepack other.sec
refused "a foreign signature"
grep -q "signature" out.txt || fail "signature: $(cat out.txt)"
# A salary table of 999 rows (4..380 allowed), signed as if it were good.
cp -r "$prog/tables/2027" bad2027
printf '\xe7\x03\x00\x00' | dd of="bad2027/税額表(給与).dat" bs=1 seek=0 conv=notrunc 2>/dev/null
rm -rf www/pack
"$tablepack" make --key key.sec --published 2027-03-01 --min-version 3.00 --out www/pack \
    "$work/bad2027" 2>/dev/null && fail "tablepack took a folder not named by its year"
mkdir -p badroot && mv bad2027 badroot/2027
"$tablepack" make --key key.sec --published 2027-03-01 --min-version 3.00 --out www/pack \
    badroot/2027 >/dev/null || fail "tablepack bad"
refused "a table out of range"
grep -q "outside 4..380" out.txt || fail "out of range: $(cat out.txt)"
# A pack for a newer program.
rm -rf www/pack
"$tablepack" make --key key.sec --published 2027-03-01 --min-version 4.00 --out www/pack \
    "$prog/tables/2027" >/dev/null
refused "a pack for a newer version"
grep -q "このバージョンではデータファイルの更新が出来ません。" out.txt || fail "min version: $(cat out.txt)"

# The good pack installs, and the set a year uses says where it came from.
makepack key.sec
"$pcli" --base "$base" update tables --site "$site" --yes >out.txt 2>&1 || fail "install: $(cat out.txt)"
grep -q "2027: installed (published 2027-03-01)" out.txt || fail "install: $(cat out.txt)"
listing | grep -q "tables/2027 (downloaded, published 2027-03-01)" || fail "listing: $(listing)"
"$pcli" --base "$base" tables --year 2026 | grep -q "tables/2026 (shipped)" || fail "2026 changed"
nostaging "install"
[ "$(stat -c %a "$base/tables")" = 700 ] || fail "tables folder mode $(stat -c %a "$base/tables")"
"$pcli" --base "$base" about --year 2027 | grep -q "^税額表(給与).dat      2027/03/01$" ||
    fail "about: $("$pcli" --base "$base" about --year 2027)"

# The bank table travels in a pack as its own entry (format version 2) with its own date: it is
# installed (0600) and used, and the same date again is "already installed" with exit 0.
sed 's/^date,2026-05-25$/date,2026-11-01/; s/^branch,004,マルノウチチユウオウ,丸の内中央$/branch,004,マルノウチチユウオウ,丸の内新/' \
    "$prog/tables/銀行支店.csv" >banks.csv
rm -rf www/pack
"$tablepack" make --key key.sec --published 2027-03-01 --min-version 3.00 --out www/pack \
    --banks banks.csv >/dev/null || fail "tablepack --banks"
head -1 www/pack/manifest.txt | grep -qx 'orvane2-tables 2' || fail "bank pack version: $(head -1 www/pack/manifest.txt)"
"$pcli" --base "$base" update tables --site "$site" --yes >out.txt 2>&1 || fail "bank install: $(cat out.txt)"
grep -qx "banks: installed (2026-11-01)" out.txt || fail "bank install: $(cat out.txt)"
[ "$(stat -c %a "$base/tables/banks/銀行支店.csv")" = 600 ] || fail "bank table mode"
"$pcli" --base "$base" update tables --site "$site" --yes >out.txt 2>&1 || fail "same date again: $(cat out.txt)"
grep -qx "banks: already installed (2026-11-01)" out.txt || fail "same date again: $(cat out.txt)"
mkdir -p "$base/Data2"
echo '{"Bank":"0001","Branch":"004"}' | "$pcli" --base "$base" transfer settings --save 2>&1 >/dev/null |
    grep -q '004 丸の内新' || fail "the installed bank table is not used"
makepack key.sec

# A year with saved pay data is replaced only when agreed: without --yes (no terminal) it is kept.
echo '{"Kihon":{"Syamei":"商事"}}' | "$pcli" --base "$base" period import --year 2027 --period 1 >/dev/null ||
    fail "import"
makepack key.sec 2027-03-02 # a newer pack: the same one again would be "already installed"
"$pcli" --base "$base" update tables --site "$site" </dev/null >out.txt 2>&1 && fail "replaced unasked"
grep -q "2027: kept (declined)" out.txt || fail "declined: $(cat out.txt)"
listing | grep -q "downloaded, published 2027-03-01" || fail "declined: $(listing)"

# What a kill leaves: a staging folder half written, or the old set exchanged into it. Either way
# the year folder is whole and loads; the next update removes the leftovers.
mkdir -p "$base/tables/.staging-AbC123/2027"
head -c 10 "$prog/tables/2027/税額表(給与).dat" >"$base/tables/.staging-AbC123/2027/税額表(給与).dat"
listing >/dev/null || fail "a start after a kill: $(listing)"
listing | grep -q "downloaded, published 2027-03-01" || fail "after a kill: $(listing)"
"$pcli" --base "$base" update tables --site "$site" --yes >/dev/null 2>&1 || fail "update after a kill"
nostaging "after a kill"

# --- a real kill at any moment of an update, then a start ---
# Two packs for 2026 and 2027: the previous one (published 2027-02-01, the shipped files) and a new
# one (published 2027-03-01, whose 2027 salary table differs). Each round starts from the shipped
# sets or, every other round, from the previous pack, runs the update to the new pack and kills it
# after a delay spread over a whole run; a start (`tables`) must then find every year wholly the
# old set or wholly the new one, loaded, and the next update must leave no staging behind.
mkdir -p www/old www/new newroot/2027
cp -r "$prog/tables/2026" newroot/2026
cp "$prog/tables/2027/"* newroot/2027/
cp "$prog/tables/2026/税額表(給与).dat" newroot/2027/
cmp -s "$prog/tables/2027/税額表(給与).dat" "newroot/2027/税額表(給与).dat" && fail "new set not different"
"$tablepack" make --key key.sec --published 2027-02-01 --min-version 3.00 --out www/old/pack \
    "$prog/tables/2026" "$prog/tables/2027" >/dev/null || fail "tablepack old"
"$tablepack" make --key key.sec --published 2027-03-01 --min-version 3.00 --out www/new/pack \
    newroot/2026 newroot/2027 >/dev/null || fail "tablepack new"
for v in old new; do
    printf '[Orvane2-Linux]\r\nVersion=3.20\r\nTablePack=%s/%s/pack/manifest.txt\r\n' "$site" $v \
        >www/$v/version_info.dat
done
kbase=$work/kbase
kupdate() { "$pcli" --base "$kbase" update tables --site "$site/$1" --yes; }
# What a start sees of a year: the table listing and the files of its downloaded folder.
yearstate() {
    "$pcli" --base "$kbase" tables --year "$1" || echo "exit $?"
    [ -d "$kbase/tables/$1" ] && (cd "$kbase/tables/$1" && sha256sum -- * | sort)
}
staged() { ls -a "$kbase/tables" 2>/dev/null | grep -q '^\.staging'; }
# initial K: the state a round starts from (0: shipped sets, 1: the previous pack installed)
initial() {
    rm -rf "$kbase"
    mkdir -p "$kbase"
    [ "$1" = 0 ] || kupdate old >/dev/null 2>&1 || fail "installing the previous pack"
}
now() { date +%s%N; }
declare -A want
for k in 0 1; do
    initial $k
    for y in 2026 2027; do want[$k,$y]=$(yearstate $y); done
    t0=$(now)
    kupdate new >/dev/null 2>&1 || fail "the new pack after state $k"
    took[$k]=$(($(now) - t0))
    for y in 2026 2027; do want[new,$y]=$(yearstate $y); done
done
grep -q "tables/2027 (downloaded, published 2027-03-01)" <<<"${want[new,2027]}" &&
    grep -q "tables/2027 (downloaded, published 2027-02-01)" <<<"${want[1,2027]}" &&
    grep -q "tables/2027 (shipped)" <<<"${want[0,2027]}" &&
    ! grep -qE "refused|missing|^exit" <<<"${want[*]}" || fail "kill test states: ${want[*]}"
# The older pack, validly signed, served again after the newer one was installed: refused, nothing
# changed, and the installed publication named. The same pack again is already installed.
kupdate old >out.txt 2>&1 && fail "an older pack replaced a newer one"
grep -q "2027: kept (the installed tables were published 2027-03-01, this pack (2027-02-01) is not newer)" out.txt ||
    fail "replayed pack: $(cat out.txt)"
[ "$(yearstate 2027)" = "${want[new,2027]}" ] || fail "a replayed pack changed 2027"
kupdate new >out.txt 2>&1 || fail "the same pack again: $(cat out.txt)"
grep -q "2027: kept (already installed (published 2027-03-01))" out.txt || fail "same pack: $(cat out.txt)"

rounds=30
old=0 new=0 mid=0 leftover=0 split=0
for ((i = 0; i < rounds; i++)); do
    k=$((i % 2))
    initial $k
    # Round i is killed at (i + a random fraction) / rounds of 1.2 times an uninterrupted run.
    delay=$(awk -v t="${took[$k]}" -v i=$i -v n=$rounds -v r=$RANDOM \
        'BEGIN { printf "%.4f", 1.2 * t / 1e9 * (i + r / 32768) / n }')
    "$pcli" --base "$kbase" update tables --site "$site/new" --yes >/dev/null 2>&1 &
    pid=$! # the program itself, so that the kill hits it and not a shell around it
    sleep "$delay"
    kill -KILL $pid 2>/dev/null
    wait $pid 2>/dev/null
    got=""
    for y in 2026 2027; do
        s=$(yearstate $y)
        if [ "$s" = "${want[$k,$y]}" ]; then
            got+=o
        elif [ "$s" = "${want[new,$y]}" ]; then
            got+=n
        else
            fail "kill round $i (state $k, after ${delay}s): $y is neither the old set nor the new:
$s"
        fi
    done
    # old: killed before anything was staged; mid-install: the new sets staged but none or not
    # all installed; new: every year installed (the old sets may still wait in the staging).
    case $got in
    oo) if staged; then ((++mid)); else ((++old)); fi ;;
    nn) ((++new)) ;;
    *) ((++mid, ++split)) ;;
    esac
    if staged; then # the next update finishes the install and clears what the kill left
        ((++leftover))
        kupdate new >/dev/null 2>&1 || fail "kill round $i: the update after the kill"
        ! staged || fail "kill round $i: staging left after the next update"
        for y in 2026 2027; do
            [ "$(yearstate $y)" = "${want[new,$y]}" ] || fail "kill round $i, next update: $(yearstate $y)"
        done
    fi
done
echo "kill test: $rounds rounds, $old old, $new new, $mid mid-install ($split with the years" \
    "split, $leftover with a staging folder left); one update took $((took[0] / 1000000)) ms" \
    "from the shipped sets, $((took[1] / 1000000)) ms from the previous pack"
echo ok
