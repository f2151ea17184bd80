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

# The state that makes the run select the last quote: the extraction must reach the end.
last_quote_state() {
  local n
  n=$(grep -c $'^!\r$' "$1")
  printf ' %d \r\n %d \r\n' $((n - 1)) "$n"
}

median_ms() {  # the median of a hyperfine JSON export, in milliseconds
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print(" ".join("%.2f" % (x["median"]*1000) for x in r))' "$1"
}

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

generate BIG.TXT 90
cp "$root/examples/QUOTES.TXT" SAMPLE.TXT
state=$(last_quote_state BIG.TXT)
cat BIG.TXT > /dev/null  # warm the cache

echo "## Large collection (90 MB), last quote selected"
hyperfine -N --warmup 5 --runs 60 --export-json big.json \
  --prepare "sh -c 'printf \"$state\" > zelkam.inf'" \
  "$bin BIG.TXT OUT - NS" "wc -l BIG.TXT" > /dev/null
read -r ours wc_ms < <(median_ms big.json)
echo "| zelkam | wc -l | ratio (target <= 1.25) |"
echo "|---|---|---|"
python3 -c "print('| %s ms | %s ms | %.2f |' % ('$ours', '$wc_ms', $ours / $wc_ms))"

echo
echo "## Small collection (the sample), whole quiet run with the durable state file"
hyperfine -N --warmup 10 --runs 100 --export-json small.json \
  "$bin SAMPLE.TXT OUT - NS" "$fortune" > /dev/null
read -r ours fortune_ms < <(median_ms small.json)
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
  state=$(last_quote_state "C$mb.TXT")
  cat "C$mb.TXT" > /dev/null
  hyperfine -N --warmup 2 --runs 15 --export-json "c$mb.json" \
    --prepare "sh -c 'printf \"$state\" > zelkam.inf'" \
    "$bin C$mb.TXT OUT - NS" "wc -l C$mb.TXT" > /dev/null
  read -r ours wc_ms < <(median_ms "c$mb.json")
  printf "%s" "$state" > zelkam.inf
  kb=$(peak_kb "$bin" "C$mb.TXT" OUT - NS)
  python3 -c "print('| %d MB | %s ms | %s ms | %.2f | %s KiB |' % ($mb, '$ours', '$wc_ms', $ours / $wc_ms, '$kb'))"
done

echo
echo "## The selected quote does not matter (1000 MB)"
echo "| quote 1 | last quote |"
echo "|---|---|"
state=$(last_quote_state C1000.TXT)
hyperfine -N --warmup 2 --runs 15 --export-json select.json \
  --prepare "sh -c 'printf \" 0 \\r\\n 1 \\r\\n\" > zelkam.inf'" "$bin C1000.TXT OUT - NS" > /dev/null
first=$(median_ms select.json)
hyperfine -N --warmup 2 --runs 15 --export-json select.json \
  --prepare "sh -c 'printf \"$state\" > zelkam.inf'" "$bin C1000.TXT OUT - NS" > /dev/null
echo "| $first ms | $(median_ms select.json) ms |"
