#!/usr/bin/env bash
# Times the whole program side by side with `wc -l` and `fortune` and measures its peak memory,
# on generated collections, warm cache. Prints the ratios as a Markdown table.
#
#   bench/compare.sh [path/to/zelkam] [work directory]
#
# Needs hyperfine and fortune-mod (Debian packages), python3 and GNU time (/usr/bin/time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$root/build/zelkam}")
work=${2:-$(mktemp -d)}
mkdir -p "$work"
cd "$work"
fortune=$(command -v fortune || echo /usr/games/fortune)

# NAME SIZE_MB: quotes of about 3 KB in CR LF lines, each ended by "!".
generate() {
  [ -f "$1" ] && return
  python3 - "$1" "$2" <<'PY'
import random, sys
name, megabytes = sys.argv[1], int(sys.argv[2])
random.seed(1)
words = ("the quick brown fox jumps over a lazy dog while modem lines sing of old "
         "bulletin boards and quiet nights").split()
lines = [" ".join(random.choice(words) for _ in range(random.randint(6, 12))).encode() + b"\r\n"
         for _ in range(4096)]
target, written, n = megabytes * 1000 * 1000, 0, 0
with open(name, "wb", buffering=1 << 20) as out:
    while written < target:
        quote = b"".join(lines[(n * 53 + k) % 4096] for k in range(48))
        out.write(quote + b"!\r\n")
        written += len(quote) + 3
        n += 1
PY
}

# FILE STATE: writes the state that makes the run select the last quote of FILE (the extraction
# must reach the end) to STATE.
last_quote_state() {
  local n
  n=$(grep -c $'^!\r$' "$1")
  printf ' %d \r\n %d \r\n' $((n - 1)) "$n" > "$2"
}

# ROUNDS PREPARE COMMAND...: the median time of each command in milliseconds. PREPARE runs before
# each run (one line for all commands, or one line per command, or empty). The commands take
# turns, a few runs each per round, so that a busy moment of a shared machine falls on all of
# them alike instead of on whichever was running then.
side_by_side() {
  python3 - "$@" <<'PY'
import json, os, statistics, subprocess, sys, tempfile
rounds, prepare, commands = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
times = [[] for _ in commands]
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
        times[i] += result["times"]
    os.unlink(export)
print(" ".join("%.2f" % (statistics.median(t) * 1000) for t in times))
PY
}

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

generate BIG.TXT 90
cp "$root/examples/QUOTES.TXT" SAMPLE.TXT
last_quote_state BIG.TXT BIG.inf
cat BIG.TXT > /dev/null  # warm the cache

echo "## Large collection (90 MB), last quote selected"
read -r ours wc_ms < <(side_by_side 20 "cp BIG.inf zelkam.inf" "$bin BIG.TXT OUT - NS" \
  "wc -l BIG.TXT")
echo "| zelkam | wc -l | ratio (target <= 1.25) |"
echo "|---|---|---|"
python3 -c "print('| %s ms | %s ms | %.2f |' % ('$ours', '$wc_ms', $ours / $wc_ms))"

echo
echo "## Small collection (the sample), whole quiet run with the durable state file"
read -r ours fortune_ms < <(side_by_side 30 "" "$bin SAMPLE.TXT OUT - NS" "$fortune")
echo "| zelkam | fortune | ratio (target <= 0.5) |"
echo "|---|---|---|"
python3 -c "print('| %s ms | %s ms | %.2f |' % ('$ours', '$fortune_ms', $ours / $fortune_ms))"

echo
echo "## Growth and memory"
echo "| collection | zelkam (median) | wc -l (median) | ratio | peak RSS |"
echo "|---|---|---|---|---|"
sample_kb=$(peak_kb "$bin" SAMPLE.TXT OUT - NS)
echo "| sample | | | | $sample_kb KiB |"
for mb in 10 100 1000; do
  generate "C$mb.TXT" "$mb"
  last_quote_state "C$mb.TXT" "C$mb.inf"
  cat "C$mb.TXT" > /dev/null
  read -r ours wc_ms < <(side_by_side 4 "cp C$mb.inf zelkam.inf" "$bin C$mb.TXT OUT - NS" \
    "wc -l C$mb.TXT")
  cp "C$mb.inf" zelkam.inf
  kb=$(peak_kb "$bin" "C$mb.TXT" OUT - NS)
  python3 -c "print('| %d MB | %s ms | %s ms | %.2f | %s KiB |' % ($mb, '$ours', '$wc_ms', $ours / $wc_ms, '$kb'))"
done

echo
echo "## The selected quote does not matter (1000 MB)"
echo "| quote 1 | last quote |"
echo "|---|---|"
printf ' 0 \r\n 1 \r\n' > first.inf
read -r first last < <(side_by_side 4 $'cp first.inf zelkam.inf\ncp C1000.inf zelkam.inf' \
  "$bin C1000.TXT OUT - NS" "$bin C1000.TXT OUT - NS")
echo "| $first ms | $last ms |"
