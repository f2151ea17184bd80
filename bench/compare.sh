#!/usr/bin/env bash
# Times the whole program side by side with `wc -l`, `fortune` and the floor program
# (bench/floor.c) on generated collections, warm cache, and prints every ratio of the speed
# targets with its spread, the peak memory, the growth and the instructions per byte, as
# Markdown tables.
#
#   bench/compare.sh [build directory] [work directory]
#
# The commands take turns: each round runs every command of a table five times (hyperfine),
# and a ratio is the median over all rounds of the round's median against the reference's;
# the spread is the lowest and highest of the rounds' ratios. ROUNDS (default 20) sets the
# rounds of the main tables. Needs hyperfine, fortune-mod, python3, GNU time (/usr/bin/time)
# and, for the instruction counts, valgrind (all Debian packages).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
bin=$build/zelkam
floor=$build/zelkam_floor
work=${2:-$(mktemp -d)}
rounds=${ROUNDS:-20}
mkdir -p "$work"
cd "$work"
fortune=$(command -v fortune || echo /usr/games/fortune)

# NAME SIZE_MB LINE_END [nul]: quotes of about 3 KB in lines ended by LINE_END ("crlf" or "lf"),
# each quote ended by "!"; with "nul", a NUL after every byte (the size is then twice as large).
# Dated an hour back, as a nightly run finds its collection: one changed in the last seconds is
# read by one thread (another program may still be writing it).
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
  touch -d "1 hour ago" "$1"
}

# FILE STATE: the state that makes the run select the last quote of FILE (the extraction must
# reach the end), written to STATE.
last_quote_state() {
  local n
  n=$(tr -d '\000' < "$1" | grep -c -E $'^!\r?$')
  printf ' %d \r\n %d \r\n' $((n - 1)) "$n" > "$2"
}

# TITLE ROUNDS PREPARE (NAME COMMAND)...: runs the commands by turns and prints one table row
# per command after the first: its median, the first's median, and their ratio with its spread.
# PREPARE runs before each run (one line for all commands, or one line per command, or empty).
side_by_side() {
  python3 - "$@" <<'PY'
import json, os, statistics, subprocess, sys, tempfile
title, rounds, prepare, rest = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
names, commands = rest[0::2], rest[1::2]
per_round = [[] for _ in commands]
every = [[] for _ in commands]
for _ in range(rounds):
    fd, export = tempfile.mkstemp(suffix=".json")
    os.close(fd)
    args = ["hyperfine", "-N", "--warmup", "1", "--runs", "5", "--export-json", export]
    for line in filter(None, prepare.split("\n")):
        args += ["--prepare", line]
    run = subprocess.run(args + commands, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True)
    if run.returncode != 0:  # hyperfine's warnings about a noisy machine are left out
        sys.exit(run.stderr)
    for i, result in enumerate(json.load(open(export))["results"]):
        per_round[i].append(statistics.median(result["times"]))
        every[i] += result["times"]
    os.unlink(export)
ms = lambda times: "%.2f ms" % (statistics.median(times) * 1000)
for i in range(1, len(commands)):
    ratios = [a / b for a, b in zip(per_round[0], per_round[i])]
    print("| %s | %s | %s | %s | %.2f | %.2f-%.2f |" % (
        title, names[0], ms(every[0]), names[i] + " " + ms(every[i]),
        statistics.median(ratios), min(ratios), max(ratios)))
PY
}

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

header() {
  echo "| collection | zelkam | median | against | ratio | spread |"
  echo "|---|---|---|---|---|---|"
}

generate C90.TXT 90 crlf
generate L90.TXT 90 lf
generate U20.TXT 20 crlf nul
generate C1000.TXT 1000 crlf
generate L1000.TXT 1000 lf
cp "$root/examples/QUOTES.TXT" SAMPLE.TXT
for f in C90 L90 U20 C1000 L1000; do last_quote_state "$f.TXT" "$f.inf"; done
cat C90.TXT L90.TXT U20.TXT C1000.TXT L1000.TXT > /dev/null  # warm the cache

echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
echo
echo "## Speed against wc -l (last quote selected, quiet; targets: <= 1.0, NUL-interleaved <= 2)"
header
for f in C90 L90 U20; do
  side_by_side "$f.TXT" "$rounds" "cp $f.inf zelkam.inf" zelkam "$bin $f.TXT OUT - NS" \
    "wc -l" "wc -l $f.TXT"
done
for f in C1000 L1000; do
  side_by_side "$f.TXT" $((rounds / 4 + 1)) "cp $f.inf zelkam.inf" zelkam "$bin $f.TXT OUT - NS" \
    "wc -l" "wc -l $f.TXT"
done

echo
echo "## The sample, whole quiet run (targets: <= 1.25 the floor, <= 0.75 fortune)"
header
side_by_side sample "$rounds" "" zelkam "$bin SAMPLE.TXT OUT - NS" floor "$floor SAMPLE.TXT FLOOR" \
  fortune "$fortune"

echo
echo "## Growth and memory (targets: below 8 MiB, within 1 MiB from the sample to 1 GB; linear)"
echo "| collection | zelkam (median) | peak RSS |"
echo "|---|---|---|"
echo "| sample | | $(peak_kb "$bin" SAMPLE.TXT OUT - NS) KiB |"
for mb in 10 100 1000; do
  generate "C$mb.TXT" "$mb" crlf
  last_quote_state "C$mb.TXT" "C$mb.inf"
  cat "C$mb.TXT" > /dev/null
  median=$(side_by_side x 3 "cp C$mb.inf zelkam.inf" zelkam "$bin C$mb.TXT OUT - NS" \
    "wc -l" "wc -l C$mb.TXT" | cut -d'|' -f4)
  cp "C$mb.inf" zelkam.inf
  echo "| $mb MB |$median | $(peak_kb "$bin" "C$mb.TXT" OUT - NS) KiB |"
done

echo
echo "## The selected quote does not change the time (1000 MB; target: ratio 1.0)"
header
printf ' 0 \r\n 1 \r\n' > first.inf
side_by_side "C1000.TXT" $((rounds / 4 + 1)) $'cp C1000.inf zelkam.inf\ncp first.inf zelkam.inf' \
  "last quote" "$bin C1000.TXT OUT - NS" "quote 1" "$bin C1000.TXT OUT - NS"

if command -v valgrind > /dev/null; then
  echo
  echo "## Instructions per byte of the whole run (cachegrind; target for the counting pass: <= 0.3)"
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
