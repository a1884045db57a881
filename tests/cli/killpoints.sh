#!/usr/bin/env bash
# Kill points: a writing command is run once for every write-side system call it makes, killed
# there (SIGKILL) or failing there with an I/O error (EIO), both injected by strace. Afterwards
# the data must be as before the command or as after it once the next command has opened it; a
# reader never calls the database damaged; a command that reported failure changed nothing; a
# restore after such a crash gives the backup's database; grades applied by a run that was killed
# are completed by running it again. The kill points tried and what came of
# them are printed (KEEP=folder keeps the work).
set -u
cli=$1
# The sanitizers' runtime makes system calls of its own (a write at start-up among them), so the
# calls counted here would not be the program's: the unsanitized build is the one tried.
[ -z "${ORV_SANITIZED:-}" ] || { echo "sanitized build: skipped"; exit 77; }
command -v strace >/dev/null || { echo "strace is not installed: skipped"; exit 77; }
strace -f -qq -o /dev/null true 2>/dev/null || { echo "strace cannot trace here: skipped"; exit 77; }
root=${KEEP:-$(mktemp -d)}
[ -n "${KEEP:-}" ] || trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
base="$root/base"
run() { "$cli" --base "$base" "$@"; }
WRITES=write,pwrite64,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat,ftruncate

# Two employees paid every month of 2026; one has declared a spouse and insurance.
kihon='"Kihon":{"Syamei":"年調商事","Nissu":21,"Jikan":168,"Sikyubi":25,"SikyuKbn":0,"KoyRitu":0.55,
 "KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15}'
syain='"Syain":[
 {"slot":1,"Simei":"山田　太郎","UniqueKey":"k1","Keitai":1,"Chingin1":300000,"Kenkou":true,
  "KenhoRyo":14775,"NenHoken":true,"KoseiRyo":27450,"Koyou":true,"Sinzoku":1,"Tanjobi":19800101},
 {"slot":2,"Simei":"鈴木　花子","UniqueKey":"k2","Keitai":1,"Chingin1":250000,"Kenkou":true,
  "KenhoRyo":12805,"NenHoken":true,"KoseiRyo":23790,"Koyou":true}]'
for k in 1 2 3 4 5 6 7 8 9 10 11 12; do
    echo "{$kihon,$syain}" | run period import --year 2026 --period $k >/dev/null || fail "import $k"
    run calc --year 2026 --period $k --save >/dev/null 2>"$root/calc.err" || fail "calc $k: $(cat "$root/calc.err")"
done
echo '{"Spouse":{"Name":"山田　花子","Birth":"1982-02-03","Income":0},
 "Insurance":{"LifeNew":80000,"Earthquake":20000}}' |
    run yearend declare --year 2026 --slot 1 --save >/dev/null || fail "declare"
decl2='{"Insurance":{"LifeNew":40000}}'
run company rename - 年調商事 >/dev/null || fail "rename" # writes the settings file a backup needs
run backup "$root/backup" >/dev/null || fail "backup"
echo "$decl2" | run yearend declare --year 2026 --slot 2 --save >/dev/null || fail "declare 2"
rm -rf "$root/pristine"; cp -a "$base" "$root/pristine"
reset() { rm -rf "$base"; cp -a "$root/pristine" "$base"; }

# The write-side system calls of one run of a command, as "name count" lines.
calls() { # stdin-file command...
    local in=$1; shift
    strace -f -qq -e trace=$WRITES -o "$root/trace" "$cli" --base "$base" "$@" <"$in" >/dev/null 2>&1
    sed -n 's/^[0-9]* *\([a-z0-9_]*\)(.*/\1/p' "$root/trace" | sort | uniq -c | awk '{print $2, $1}'
}
# The calls of a kind tried: every one up to 12, else 12 spread over them, the first and the last
# among them (a database change writes a page a call; its neighbours fail alike).
points_of() { # count
    if [ "$1" -le 12 ]; then seq 1 "$1"; else
        for i in $(seq 0 11); do echo $((1 + i * ($1 - 1) / 11)); done | uniq; fi
}
# Runs the command with the fault injected at call `n` of `name`; prints the exit code.
inject() { # stdin-file name n fault command...
    local in=$1 name=$2 n=$3 fault=$4; shift 4
    strace -f -qq -o /dev/null -e trace=$name -e inject=$name:$fault:when=$n \
        "$cli" --base "$base" "$@" <"$in" >"$root/out" 2>"$root/injected.err"
    echo $?
}
notdamaged() { # what
    grep -q '壊れている' "$root/err" && fail "$1: the database called damaged: $(cat "$root/err")"
    return 0
}

# ---- yearend settle --save: the run and the settlement records agree after any kill point ----
# The state a user sees: each employee's 年調過不足 in the December run, where the database says
# it was settled and for how much, and any warning of a run without its record.
state() {
    run period export --year 2026 --period 12 >"$root/p12.json" 2>"$root/err" || fail "export: $(cat "$root/err")"
    notdamaged "period export"
    run yearend calc --year 2026 --json >"$root/calc.json" 2>"$root/err" || fail "yearend calc: $(cat "$root/err")"
    notdamaged "yearend calc"
    python3 - "$root/p12.json" "$root/calc.json" <<'EOF'
import json, sys
run = {k['slot']: k.get('NentyoKafusoku', 0) for k in json.load(open(sys.argv[1]))['Koujo']}
for e in json.load(open(sys.argv[2]))['Employees']:
    settled = e['Settled'] if e['SettledIn'] == 12 else 0
    if run.get(e['Slot'], 0) != settled:
        print('DISAGREE', e['Slot'], run.get(e['Slot'], 0), settled)
    print(e['Slot'], run.get(e['Slot'], 0), e['SettledIn'], e['Settled'],
          [w for w in e['Warnings'] if '精算の記録' in w])
EOF
}
: >"$root/none"
reset
state >"$root/unsettled.state"
run yearend settle --year 2026 --period 12 --save >/dev/null 2>"$root/err" || fail "settle: $(cat "$root/err")"
state >"$root/settled.state"
grep -q DISAGREE "$root/settled.state" && fail "settled state disagrees: $(cat "$root/settled.state")"
cmp -s "$root/unsettled.state" "$root/settled.state" && fail "the settlement changed nothing"
reset
calls "$root/none" yearend settle --year 2026 --period 12 --save >"$root/settle.calls"
points=0 before=0 after=0 finished=0
while read -r name count; do
    for n in $(points_of "$count"); do
        for fault in signal=KILL error=EIO; do
            reset
            rc=$(inject "$root/none" "$name" "$n" "$fault" yearend settle --year 2026 --period 12 --save 2>/dev/null)
            state >"$root/now.state"
            grep -q DISAGREE "$root/now.state" &&
                fail "settle, $fault at $name #$n: run and records disagree: $(cat "$root/now.state")"
            points=$((points + 1))
            if cmp -s "$root/now.state" "$root/unsettled.state"; then
                before=$((before + 1))
                [ "$rc" = 0 ] && fail "settle, $fault at $name #$n: reported success, nothing saved"
            elif cmp -s "$root/now.state" "$root/settled.state"; then
                after=$((after + 1))
                [ "$fault" = error=EIO ] && [ "$rc" != 0 ] &&
                    fail "settle, EIO at $name #$n: reported failure ($(cat "$root/injected.err")) but saved"
            else
                fail "settle, $fault at $name #$n: neither before nor after: $(cat "$root/now.state")"
            fi
            # Whatever the crash left, settling again completes it.
            run yearend settle --year 2026 --period 12 --save >/dev/null 2>"$root/err" ||
                fail "settle again after $fault at $name #$n: $(cat "$root/err")"
            state >"$root/now.state"
            cmp -s "$root/now.state" "$root/settled.state" ||
                fail "settle again after $fault at $name #$n: $(cat "$root/now.state")"
            finished=$((finished + 1))
        done
    done
done <"$root/settle.calls"
echo "yearend settle --save: $points kill points (of the calls $(tr '\n' ' ' <"$root/settle.calls")x KILL, EIO):" \
    "$before as before, $after as after; settled again: $finished"
[ "$points" -gt 0 ] || fail "no kill point found"

# ---- a database-only writer killed: every reader works on what the crash left and sees the old
# or the new declaration; a restore over what the crash left gives the backup's database ----
decl() { # the declaration of slot 2 as a reader sees it
    run yearend declaration --year 2026 --slot 2 >"$root/decl.json" 2>"$root/err" ||
        fail "declaration: $(cat "$root/err")"
    notdamaged "yearend declaration"
    python3 -c "import json; print(json.load(open('$root/decl.json')).get('Insurance',{}).get('LifeNew'))"
}
reader() { # i: one of the read-only commands, the first to meet what a crash left
    case $(($1 % 5)) in
    0) run yearend payees ;;
    1) run yearend slips --year 2026 --csv "$root/slips.csv" ;;
    2) run report yearend --year 2026 --csv "$root/list.csv" ;;
    3) run backup "$root/backup-after" ;;
    4) run yearend calc --year 2026 ;;
    esac >/dev/null 2>"$root/err" || fail "reader $(($1 % 5)) after a crash: $(cat "$root/err")"
    notdamaged "reader $(($1 % 5))"
}
echo '{"Insurance":{"LifeNew":55000}}' >"$root/decl.in"
reset
old=$(decl)
rm -rf "$base"; mkdir -p "$base"
run restore "$root/backup" --yes >/dev/null || fail "restore of the first backup"
backup_decl=$(decl)
[ "$backup_decl" != "$old" ] || fail "the backup already holds slot 2's declaration"
reset
calls "$root/decl.in" yearend declare --year 2026 --slot 2 --save >"$root/declare.calls"
points=0 old_seen=0 new_seen=0 journals=0 restored=0
while read -r name count; do
    for n in $(points_of "$count"); do
        for fault in signal=KILL error=EIO; do
            reset
            rc=$(inject "$root/decl.in" "$name" "$n" "$fault" yearend declare --year 2026 --slot 2 --save 2>/dev/null)
            [ -e "$base/Data2/company.db-journal" ] && journals=$((journals + 1))
            reader $points
            now=$(decl)
            case $now in
            "$old") old_seen=$((old_seen + 1))
                    [ "$rc" = 0 ] && fail "declare, $fault at $name #$n: success, nothing saved" ;;
            55000) new_seen=$((new_seen + 1))
                   [ "$fault" = error=EIO ] && [ "$rc" != 0 ] && fail "declare, EIO at $name #$n: failure reported ($(cat "$root/injected.err")), saved" ;;
            *) fail "declare, $fault at $name #$n: the declaration reads $now" ;;
            esac
            points=$((points + 1))
            # The same crash again, then a restore over what it left.
            reset
            inject "$root/decl.in" "$name" "$n" "$fault" yearend declare --year 2026 --slot 2 --save >/dev/null 2>&1
            run restore "$root/backup" --yes >/dev/null 2>"$root/err" ||
                fail "restore after $fault at $name #$n: $(cat "$root/err")"
            [ -e "$base/Data2/company.db-journal" ] && fail "restore after $fault at $name #$n left a journal"
            [ "$(decl)" = "$backup_decl" ] ||
                fail "restore after $fault at $name #$n: slot 2's declaration is not the backup's: $(decl)"
            restored=$((restored + 1))
        done
    done
done <"$root/declare.calls"
echo "yearend declare --save: $points kill points (of the calls $(tr '\n' ' ' <"$root/declare.calls")x KILL, EIO):" \
    "$old_seen old, $new_seen new, $journals left a journal for the reader; restores after them:" \
    "$restored gave the backup's database"
[ "$points" -gt 0 ] && [ "$journals" -gt 0 ] || fail "no kill point left a journal"

# ---- insurance apply --save: the grades go into periods 10 to 12, one save each; killed or failing
# between them, running it again completes it and gives what one whole run gives ----
periods() { # the three periods as the exports show them
    for k in 10 11 12; do
        run period export --year 2026 --period $k 2>/dev/null || fail "export $k"
    done
}
reset
run insurance apply --year 2026 --santei --save >/dev/null 2>"$root/err" || fail "apply: $(cat "$root/err")"
periods >"$root/applied.periods"
reset
periods >"$root/unapplied.periods"
cmp -s "$root/applied.periods" "$root/unapplied.periods" && fail "applying the grades changed nothing"
calls "$root/none" insurance apply --year 2026 --santei --save >"$root/apply.calls"
points=0 completed=0
while read -r name count; do
    case $name in rename | fsync) ;; *) continue ;; esac
    for n in $(points_of "$count"); do
        for fault in signal=KILL error=EIO; do
            reset
            : "$(inject "$root/none" "$name" "$n" "$fault" insurance apply --year 2026 --santei --save)"
            run insurance apply --year 2026 --santei --save >/dev/null 2>"$root/err" ||
                fail "apply again after $fault at $name #$n: $(cat "$root/err")"
            periods >"$root/now.periods"
            cmp -s "$root/now.periods" "$root/applied.periods" ||
                fail "apply again after $fault at $name #$n: the periods differ from one whole run's"
            points=$((points + 1)) completed=$((completed + 1))
        done
    done
done <"$root/apply.calls"
echo "insurance apply --save: $points kill points (renames and syncs of the calls $(tr '\n' ' ' <"$root/apply.calls")x KILL, EIO):" \
    "run again, $completed gave what one whole run gives"
[ "$points" -gt 0 ] || fail "no kill point found for insurance apply"
exit 0
