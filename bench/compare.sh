#!/usr/bin/env bash
# Times the whole program side by side with `wc -l`, `fortune` and the floor program
# (bench/floor.c) on generated collections, warm cache, on one processor, and prints every ratio
# of the speed targets with its spread, the peak memory, the growth and the instructions per
# byte, as Markdown tables.
#
#   bench/compare.sh [build directory] [work directory]
#
# Every command runs on one processor (`taskset -c $CPU`, CPU 0 unless set): the speed targets
# for large collections are for one processor. The commands take turns: each round runs every
# command of a table five times (hyperfine), in the opposite order every other round, and a
# ratio is the median over all rounds of one command's round median against another's; the
# spread is the lowest and highest of the rounds' ratios. ROUNDS (default 20) sets the rounds.
# BEFORE, the path of another build's zelkam, adds it to the tables of the large collections,
# timed in the same rounds. Needs hyperfine, fortune-mod and fortunes (the database `fortunes`),
# python3, GNU time (/usr/bin/time), util-linux (taskset) and, for the instruction counts,
# valgrind (all Debian packages).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
bin=$build/zelkam
floor=$build/zelkam_floor
work=${2:-$(mktemp -d)}
rounds=${ROUNDS:-20}
cpu=${CPU:-0}
before=${BEFORE:+$(realpath "$BEFORE")}
mkdir -p "$work"
work=$(realpath "$work")
cd "$work"
fortune=$(command -v fortune || echo /usr/games/fortune)
# A named database: a bare `fortune` reads every database installed (about 1,190 system calls
# with Debian's fortunes, against 148 for one).
[ -f /usr/share/games/fortunes/fortunes ] || { echo "needs the fortunes package" >&2; exit 1; }

# NAME SIZE_MB LINE_END [nul]: quotes of about 2.3 KB in lines ended by LINE_END ("crlf" or
# "lf"), each quote ended by "!"; with "nul", a NUL after every byte (the size is then twice as
# large). The tables touch a collection before each run, as a nightly `regenerate && zelkam` job
# finds it: written just before.
generate() {
  [ -f "$1" ] && return
  python3 - "$@" <<'PY'
import random, sys
name, megabytes, line_end = sys.argv[1], int(sys.argv[2]), sys.argv[3]
nul = len(sys.argv) > 4
end = b"\r\n" if line_end == "crlf" else b"\n"
random.seed(1)
words = ("the quick brown fox jumps over a lazy dog while modem lines sing of old "
         "bulletin boards and quiet nights").split()
lines = [" ".join(random.choice(words) for _ in range(random.randint(6, 12))).encode() + end
         for _ in range(4096)]
target, written, n = megabytes * 1000 * 1000 // (2 if nul else 1), 0, 0
with open(name, "wb", buffering=1 << 20) as out:
    while written < target:
        quote = b"".join(lines[(n * 53 + k) % 4096] for k in range(48)) + b"!" + end
        out.write(bytes(b for c in quote for b in (c, 0)) if nul else quote)
        written += len(quote)
        n += 1
PY
}

# FILE STATE: the state that makes the run select the last quote of FILE (the extraction must
# reach the end), written to STATE.
last_quote_state() {
  local n
  n=$(tr -d '\000' < "$1" | grep -c -E $'^!\r?$')
  printf ' %d \r\n %d \r\n' $((n - 1)) "$n" > "$2"
}

# TITLE ROUNDS PREPARE (NAME COMMAND)...: runs the commands by turns on one processor and prints
# one table row for each pair of commands, the earlier against the later: both medians and their
# ratio with its spread. PREPARE runs before each run (one line for all commands, or one line per
# command, or empty). A command that begins with `cd DIR && ` runs in DIR (hyperfine runs the
# commands without a shell).
side_by_side() {
  python3 - "$cpu" "$@" <<'PY'
import json, os, statistics, subprocess, sys, tempfile
cpu, title, rounds, prepare = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
rest = sys.argv[5:]
names, commands = rest[0::2], rest[1::2]
prepares = prepare.split("\n") if prepare else []
if len(prepares) == 1:
    prepares *= len(commands)
per_round = [[] for _ in commands]
every = [[] for _ in commands]
for r in range(rounds):
    order = range(len(commands)) if r % 2 == 0 else reversed(range(len(commands)))
    for i in order:
        command, cwd = commands[i], None
        if command.startswith("cd "):
            cwd, command = command[3:].split(" && ", 1)
        fd, export = tempfile.mkstemp(suffix=".json")
        os.close(fd)
        args = ["taskset", "-c", cpu, "hyperfine", "-N", "--warmup", "1", "--runs", "5",
                "--export-json", export]
        if prepares:
            args += ["--prepare", prepares[i]]
        run = subprocess.run(args + [command], cwd=cwd, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:  # hyperfine's warnings about a noisy machine are left out
            sys.exit(run.stderr)
        times = json.load(open(export))["results"][0]["times"]
        os.unlink(export)
        per_round[i].append(statistics.median(times))
        every[i] += times
ms = lambda times: "%.2f ms" % (statistics.median(times) * 1000)
for i in range(len(commands)):
    for j in range(i + 1, len(commands)):
        ratios = [a / b for a, b in zip(per_round[i], per_round[j])]
        print("| %s | %s %s | %s %s | %.2f | %.2f-%.2f |" % (
            title, names[i], ms(every[i]), names[j], ms(every[j]),
            statistics.median(ratios), min(ratios), max(ratios)))
PY
}

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

header() {
  echo "| collection | command, median | against, median | ratio | spread |"
  echo "|---|---|---|---|---|"
}

# FILE: the commands of a table of the large collections: the program, the build BEFORE where
# given, and `wc -l`, each run just after FILE was touched (the program's state reset first).
large() {
  local f=${1%.TXT} prepare
  prepare="sh -c 'cp $f.inf zelkam.inf && touch $1'"
  if [ -n "$before" ]; then
    side_by_side "$1" "$rounds" "$prepare"$'\n'"$prepare"$'\n'"touch $1" \
      zelkam "$bin $1 OUT - NS" before "$before $1 OUT - NS" "wc -l" "wc -l $1"
  else
    side_by_side "$1" "$rounds" "$prepare"$'\n'"touch $1" \
      zelkam "$bin $1 OUT - NS" "wc -l" "wc -l $1"
  fi
}

# DIR OTHERS: a board's directory: the sample collection as quotes.txt and display files with
# names in lower case (today.ans, today.asc), and OTHERS files besides.
board() {
  mkdir -p "$1"
  cp "$root/examples/QUOTES.TXT" "$1/quotes.txt"
  printf 'old\r\n' > "$1/today.ans"
  printf 'old\r\n' > "$1/today.asc"
  python3 -c "
import os, sys
for n in range(int(sys.argv[2])):
    open(os.path.join(sys.argv[1], 'MSG%05d.TXT' % n), 'w').close()" "$1" "$2"
}

generate C90.TXT 90 crlf
generate L90.TXT 90 lf
generate U20.TXT 20 crlf nul
generate C1000.TXT 1000 crlf
generate L1000.TXT 1000 lf
cp "$root/examples/QUOTES.TXT" SAMPLE.TXT
for f in C90 L90 U20 C1000 L1000; do last_quote_state "$f.TXT" "$f.inf"; done
cat C90.TXT L90.TXT U20.TXT C1000.TXT L1000.TXT > /dev/null  # warm the cache
[ -d board0 ] || board board0 0
[ -d board100k ] || board board100k 100000

echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors; runs on processor $cpu"
echo
echo "## Speed against wc -l on one processor, collections just written"
echo "(last quote selected, quiet; targets: <= 1.1 at 90 MB and 1 GB, NUL-interleaved <= 2)"
echo
header
for f in C90 L90 U20 C1000 L1000; do large "$f.TXT"; done

# Where the time of a large run goes: the floor program reads the collection whole without
# looking at its bytes and does the durable work; the run with its state and display files on a
# tmpfs (/dev/shm, where fsync has nothing to do) does all but the wait for the disk.
shm=$(mktemp -d /dev/shm/zelkam-bench.XXXXXX)
trap 'rm -rf "$shm"' EXIT
echo
echo "## Where the time of 90 MB goes (floor: the reading and the durable work; tmpfs: no disk)"
echo
header
for f in C90 L90; do
  prepare="sh -c 'cp $work/$f.inf zelkam.inf && touch $work/$f.TXT'"
  side_by_side "$f.TXT" "$rounds" "$prepare"$'\n'"$prepare"$'\n'"touch $f.TXT"$'\n'"touch $f.TXT" \
    zelkam "$bin $f.TXT OUT - NS" "on tmpfs" "cd $shm && $bin $work/$f.TXT OUT - NS" \
    floor "$floor $f.TXT FLOOR" "wc -l" "wc -l $f.TXT"
done

echo
echo "## The sample, whole quiet run (target: <= 1.25 the floor; fortune measured, not a target)"
echo
header
side_by_side sample "$rounds" "" zelkam "$bin SAMPLE.TXT OUT - NS" floor "$floor SAMPLE.TXT FLOOR" \
  "fortune fortunes" "$fortune fortunes"

echo
echo "## A directory of 100,000 other files (target: <= 1.1 times an empty one)"
echo "(the sample as quotes.txt, typed so; the display files today.ans and today.asc there)"
echo
header
side_by_side "sample, quotes.txt" "$rounds" "" "100,000 files" \
  "cd board100k && $bin quotes.txt today - NS" "empty directory" \
  "cd board0 && $bin quotes.txt today - NS"

echo
echo "## Growth and memory (targets: below 8 MiB, within 1 MiB from the sample to 1 GB; linear)"
echo
echo "| collection | zelkam (median) | peak RSS |"
echo "|---|---|---|"
echo "| sample | | $(peak_kb "$bin" SAMPLE.TXT OUT - NS) KiB |"
for mb in 10 100 1000; do
  generate "C$mb.TXT" "$mb" crlf
  last_quote_state "C$mb.TXT" "C$mb.inf"
  cat "C$mb.TXT" > /dev/null
  median=$(side_by_side x 3 "cp C$mb.inf zelkam.inf" zelkam "$bin C$mb.TXT OUT - NS" \
    "wc -l" "wc -l C$mb.TXT" | cut -d'|' -f3 | sed 's/^ zelkam //; s/ *$//')
  cp "C$mb.inf" zelkam.inf
  echo "| $mb MB | $median | $(peak_kb "$bin" "C$mb.TXT" OUT - NS) KiB |"
done

echo
echo "## The selected quote does not change the time (1000 MB; target: ratio 1.0)"
echo
header
printf ' 0 \r\n 1 \r\n' > first.inf
side_by_side "C1000.TXT" "$rounds" $'cp C1000.inf zelkam.inf\ncp first.inf zelkam.inf' \
  "last quote" "$bin C1000.TXT OUT - NS" "quote 1" "$bin C1000.TXT OUT - NS"

if command -v valgrind > /dev/null; then
  echo
  echo "## Instructions per byte of the whole run (cachegrind; measured, not a target)"
  echo
  echo "| collection | instructions | bytes | per byte |"
  echo "|---|---|---|---|"
  for f in C90 L90 U20; do
    cp "$f.inf" zelkam.inf
    refs=$(valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null \
      "$bin" "$f.TXT" OUT - NS 2>&1 | sed -n 's/.*I *refs: *//p' | tr -d ,)
    size=$(stat -c %s "$f.TXT")
    python3 -c "print('| $f.TXT | $refs | $size | %.2f |' % ($refs / $size))"
  done
fi
echo
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg)"
