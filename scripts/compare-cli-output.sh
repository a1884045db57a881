#!/usr/bin/env bash
# Compares what two builds of orvane2-cli do on the command sequences of the shell tests.
#
#   scripts/compare-cli-output.sh BEFORE_CLI AFTER_CLI TESTS_DIR [OUT_DIR]
#
# Every TESTS_DIR/*.sh is run twice, once with each binary, through a stand-in orvane2-cli that
# runs the real one and records each call: its arguments, its exit code, standard output and
# error, and every file it wrote or removed (hashed once the clock's traces are taken out).
# Temporary folders, the two program folders, times, process ids and ports are written the same
# way on both sides and Qt's hashes are seeded alike, so that the two logs differ only where the
# programs do. The logs (OUT_DIR/old/log, OUT_DIR/new/log), each script's own output
# (OUT_DIR/*/result) and the differences (OUT_DIR/diff) are left in OUT_DIR (default a new
# temporary folder); each script is listed as the same or differing, with how it ended on both
# sides. A script that needs a file beside the binary (the tables, the desktop program,
# tools/bin/tablepack) finds it beside the stand-in, taken from the binary's own folder, else from
# the other binary's.
#
# SKIP="name ..." leaves scripts out (default: killpoints, which counts the system calls of the
# binary it is given, and package, which builds a package in the build folder); ONLY="name ..."
# runs only those; IGNORE (a Python regular expression) leaves out files that other programs
# write meanwhile (default: the print server's logs and spool).
# Differences that are not the programs': calls started together (concurrent_save) are logged in
# either order, the print server writes its output when it likes (print_cups), and update's
# rounds killed at a random moment end in either state.
# A tool for reviews, not a test: it exits 0 when the logs agree, 1 when they differ.
set -u
[ $# -ge 3 ] || { sed -n '2,/^set/p' "$0" | grep '^#' | sed 's/^# \{0,1\}//'; exit 2; }
before=$(realpath "$1") after=$(realpath "$2") tests=$(realpath "$3")
out=${4:-$(mktemp -d)}
mkdir -p "$out" && out=$(realpath "$out")
skip=" ${SKIP-killpoints package} "
# Files no call of the binary writes: the print server's logs in the printing script.
ignore=${IGNORE-/(access_log|error_log|page_log|spool/[cd][0-9-]+)\$}
for f in "$before" "$after"; do [ -x "$f" ] || { echo "not a program: $f" >&2; exit 2; }; done
[ -d "$tests" ] || { echo "not a folder: $tests" >&2; exit 2; }
# The stand-in's interpreter by its full path, the system's: scripts run the binary with a PATH of
# their own or as another user.
python=$(PATH=/usr/bin:/bin command -v python3) || { echo "python3 is needed" >&2; exit 2; }

# The stand-in: runs the real binary from the folder the stand-in was started from (so that a
# test that copies it elsewhere gets that folder as the program folder) and logs the call.
write_standin() { # real side-folder
    cat >"$2/bin/orvane2-cli" <<EOF
#!$python
import sys
sys.path.insert(0, "$2")
import record
sys.exit(record.main("$1", "$2"))
EOF
    chmod 755 "$2/bin/orvane2-cli"
    cat >"$2/record.py" <<'EOF'
import email, hashlib, os, re, shutil, signal, sqlite3, subprocess, sys, zipfile

TIME = [(re.compile(rb'\d{4}[-/]\d{2}[-/]\d{2}[ T]\d{2}:\d{2}(:\d{2})?'), b'<TIME>'),
        (re.compile(rb'D:\d{14}'), b'D:<TIME>'),
        (re.compile(rb'(?<!\d)\d{8}[-_]\d{6}(?!\d)'), b'<TIME>'),
        (re.compile(rb'tmp\.[A-Za-z0-9]{10}'), b'tmp.X'),
        (re.compile(rb'run-[A-Za-z0-9]{6}'), b'run-X'),
        (re.compile(rb'(127\.0\.0\.1|localhost):\d+'), rb'\1:<PORT>'),
        (re.compile(rb'(\r?)(\d+/\d+ files)(\r\2)+'), rb'\1\2'), # progress, as often as time allows
        (re.compile(rb'\.orvane2-cli\.real\.\d+'), b'.orvane2-cli.real')]

def places(side):
    tmp = os.environ.get('TMPDIR', '/tmp')
    pairs = [(tmp, '<TMP>'), (os.path.realpath(tmp), '<TMP>'), (side + '/bin', '<BIN>'),
             (side, '<SIDE>')]
    return [(a.encode(), b.encode()) for a, b in pairs]

def clean(data, side):
    for a, b in places(side):
        data = data.replace(a, b)
    for rx, b in TIME:
        data = rx.sub(b, data)
    return data

def digest(data):
    return hashlib.sha256(data).hexdigest()[:16]

def content(path, side):
    try:
        with open(path, 'rb') as f:
            data = f.read()
    except OSError as e:
        return 'unreadable (%s)' % e.strerror
    if data.startswith(b'SQLite format 3\0'):
        try:
            db = sqlite3.connect('file:%s?immutable=1' % path, uri=True)
            data = '\n'.join(db.iterdump()).encode()
            db.close()
        except sqlite3.Error as e:
            return 'sqlite %s (%s)' % (digest(clean(data, side)), e)
    elif path.endswith('.eml'):
        # The attachments decoded (a PDF's creation time is inside); the header's date, id and
        # boundaries left out.
        msg = email.message_from_bytes(data)
        parts = [b'%s: %s' % (k.encode(), str(v).encode()) for k, v in msg.items()
                 if k.lower() not in ('date', 'message-id', 'content-type')]
        for part in msg.walk():
            if not part.is_multipart():
                parts += [part.get_content_type().encode(), (part.get_filename() or '').encode(),
                          part.get_payload(decode=True) or b'']
        data = b'\0'.join(parts)
    elif data.startswith(b'PK\3\4'):
        try:
            with zipfile.ZipFile(path) as z:
                data = b''.join(n.encode() + b'\0' + z.read(n) for n in sorted(z.namelist()))
        except (zipfile.BadZipFile, OSError):
            pass
    if os.path.basename(path) == 'Orvane2.lock':
        data = re.sub(rb'^\d+', b'<PID>', data) # the holder's process id
    elif os.path.basename(path) == 'Orvane2-backup.txt':
        head, _, rest = data.partition(b'\n') # the files in the order the folder gave them
        data = head + b'\n' + b'\n'.join(sorted(rest.split(b'\n')))
    data = clean(data, side)
    return '%s %d bytes' % (digest(data), len(data))

def snapshot(roots):
    seen = {}
    for root in roots:
        for d, dirs, files in os.walk(root):
            for n in files:
                if n.startswith('.orvane2-cli.real'):
                    continue
                p = os.path.join(d, n)
                try:
                    st = os.lstat(p)
                except OSError:
                    continue
                seen[p] = (st.st_mtime_ns, st.st_size, st.st_ino)
    return seen

def text(label, data, side):
    if not data:
        return []
    data = clean(data, side)
    try:
        s = data.decode('utf-8')
        if '\0' not in s:
            return ['  %s:' % label] + ['    | ' + l for l in s.split('\n')]
    except UnicodeDecodeError:
        pass
    return ['  %s: binary %s %d bytes' % (label, digest(data), len(data))]

def main(real, side):
    args = sys.argv[1:]
    here = os.path.dirname(os.path.realpath(sys.argv[0]))
    # The real binary beside the stand-in: its program folder is the stand-in's.
    if here == side + '/bin':
        exe, temporary = side + '/bin/.orvane2-cli.real', False
    else:
        exe, temporary = os.path.join(here, '.orvane2-cli.real.%d' % os.getpid()), True
        try:
            os.link(real, exe)
        except OSError:
            shutil.copy2(real, exe)
    tmp = os.environ.get('TMPDIR', '/tmp')
    roots = [tmp]
    if '--base' in args[:-1]:
        base = os.path.realpath(args[args.index('--base') + 1])
        if not base.startswith(os.path.realpath(tmp) + '/') and os.path.isdir(base):
            roots.append(base)
    before = snapshot(roots)
    # Standard input is the caller's, untouched (a loop may feed the next line to its own read).
    # Qt's hashes seeded alike on both sides (the order of a PDF's objects follows them).
    env = dict(os.environ, QT_HASH_SEED='0')
    proc = subprocess.Popen([sys.argv[0]] + args, executable=exe, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env)
    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, lambda n, f: proc.send_signal(n))
    out, err = proc.communicate()
    code = proc.returncode if proc.returncode >= 0 else 128 - proc.returncode
    if temporary:
        os.unlink(exe)
    after = snapshot(roots)

    lines = ['$ orvane2-cli ' + ' '.join(clean(a.encode(), side).decode('utf-8', 'replace')
                                        for a in args)]
    lines.append('  exit: %d' % code)
    lines += text('stdout', out, side) + text('stderr', err, side)
    ignore = re.compile(os.environ.get('ORV_COMPARE_IGNORE', '$^'))
    names = {p: clean(p.encode(), side).decode('utf-8', 'replace')
             for p in set(before) | set(after)}
    for p in sorted(names, key=lambda p: (names[p], p)):
        if ignore.search(p):
            continue
        name = names[p]
        if p not in after:
            lines.append('  removed: ' + name)
        elif before.get(p) != after[p]:
            lines.append('  wrote: %s %s' % (name, content(p, side)))
    try:
        with open(os.path.join(side, 'current')) as f:
            log = os.path.join(side, 'log', f.read().strip() + '.log')
        with open(log, 'a', encoding='utf-8') as f:
            f.write('\n'.join(lines) + '\n')
    except OSError:
        pass
    for stream, data in ((sys.stdout, out), (sys.stderr, err)):
        try:
            stream.buffer.write(data)
            stream.flush()
        except (BrokenPipeError, OSError):
            pass
    return code
EOF
}

# A side's folder: bin/ with the stand-in, the real binary and copies (links for programs) of
# what lies beside the real binary, else beside the other one; tools/ (tools/bin/tablepack) of
# the build folder that has it.
prepare() { # side real other
    local side="$out/$1" real=$2 other=$3 dir f name
    rm -rf "$side" && mkdir -p "$side/bin" "$side/log" "$side/result" || exit 1
    for dir in "$(dirname "$real")" "$(dirname "$other")"; do
        for f in "$dir"/*; do
            name=$(basename "$f")
            [ "$name" = orvane2-cli ] || [ -e "$side/bin/$name" ] || [ -L "$side/bin/$name" ] &&
                continue
            if [ -d "$f" ]; then cp -rpL "$f" "$side/bin/$name"
            elif [ -x "$f" ]; then ln -s "$f" "$side/bin/$name"
            else cp -pL "$f" "$side/bin/$name"; fi
        done
        [ -e "$side/tools" ] || [ ! -x "$dir/../tools/bin/tablepack" ] ||
            ln -s "$(realpath "$dir/../tools")" "$side/tools"
    done
    ln "$real" "$side/bin/.orvane2-cli.real" 2>/dev/null || cp "$real" "$side/bin/.orvane2-cli.real"
    write_standin "$real" "$side"
}

# The two sides' folders have names of one length: a path written into a file keeps its size.
prepare old "$before" "$after"
prepare new "$after" "$before"
for t in "$tests"/*.sh; do
    name=$(basename "$t" .sh)
    [[ $skip == *" $name "* ]] && continue
    [ -n "${ONLY:-}" ] && [[ " $ONLY " != *" $name "* ]] && continue
    for side in old new; do
        s="$out/$side"
        echo "$name" >"$s/current"
        rm -rf "$s/tmp" && mkdir -p "$s/tmp"
        : >"$s/log/$name.log"
        chmod a+w "$s/log/$name.log" # a script may run the binary as another user
        (cd "$s/tmp" && TMPDIR="$s/tmp" ORV_COMPARE_IGNORE="$ignore" \
            bash "$t" "$s/bin/orvane2-cli" </dev/null >"$s/result/$name.txt" 2>&1)
        echo "exit $?" >>"$s/result/$name.txt"
    done
    rm -rf "$out/old/tmp" "$out/new/tmp"
done

mkdir -p "$out/diff"
status=0
for log in "$out/old/log"/*.log; do
    name=$(basename "$log" .log)
    b=$(tail -n 1 "$out/old/result/$name.txt") a=$(tail -n 1 "$out/new/result/$name.txt")
    calls=$(grep -c '^\$ ' "$log")
    if diff -u "$log" "$out/new/log/$name.log" >"$out/diff/$name.diff"; then
        printf '%-22s same     %4d calls  (script: %s / %s)\n' "$name" "$calls" "$b" "$a"
        rm "$out/diff/$name.diff"
    else
        printf '%-22s DIFFERS  %4d calls  (script: %s / %s)  %s\n' "$name" "$calls" "$b" "$a" \
            "$out/diff/$name.diff"
        status=1
    fi
done
echo "logs and differences: $out"
exit $status
