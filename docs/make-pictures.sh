#!/usr/bin/env bash
# Remakes the pictures in docs/pictures from real runs of the program. Each screen is the
# program's own output: it runs in an 80x25 tmux session, the screen is captured with its
# colours, turned back into CP437 with ANSI colours, and rendered by ansilove, the renderer
# bulletin-board people use for .ANS files. Needs tmux, ansilove and iconv (Debian packages).
#
#   docs/make-pictures.sh [path/to/zelkam]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$root/build/zelkam}")
out=$root/docs/pictures
session=zelkam-pictures-$$
work=$(mktemp -d)
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$out"
cp "$root/examples/QUOTES.TXT" "$work/"

# tmux writes the bright colours as SGR 90-97, ansilove knows them as bold 30-37.
to_png() {
  sed -E 's/\x1b\[9([0-7])m/\x1b[1;3\1m/g; s/\x1b\[3([0-7])m/\x1b[0;3\1m/g' "$1" |
    iconv -f UTF-8 -t CP437 | sed 's/$/\r/' > "$1.ans"
  ansilove -q -c 80 -o "$2" "$1.ans"
}

# capture NAME SECONDS ARGS...: the screen SECONDS after the run started.
capture() {
  local name=$1 seconds=$2
  shift 2
  tmux new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work' && LANG=C.UTF-8 '$bin' $* ; sleep 60"
  sleep "$seconds"
  tmux capture-pane -e -p -t "$session" > "$work/$name.txt"
  tmux kill-session -t "$session"
  to_png "$work/$name.txt" "$out/$name.png"
}

capture banner 1 QUOTES.TXT TODAY BCYAN          # held by the start-up pause
capture error-screen 1 missing.txt out -          # held by the error screen's pause
capture completion 1.5 QUOTES.TXT TODAY BCYAN -  # what stays after a completed run
ansilove -q -c 80 -o "$out/today-ans.png" "$work/TODAY.ANS"  # the display file itself

# A collection written in UTF-8 today, as a CP437 board shows the .ANS file: without --encoding
# (its UTF-8 bytes read as CP437) and with --encoding=cp437.
mkdir "$work/utf8"
printf '%s\n' \
  'Café — naïve “quotes”, ‘single’ ones, an ellipsis…' \
  '5 € · Łódź · Straße · ½ ± 2° · ☺ ♥ ♦ ♠ · ╔═╗' \
  '!' > "$work/utf8/quotes.txt"
for mode in before after; do
  rm -f "$work/utf8/zelkam.inf"
  option=()
  [[ $mode == after ]] && option=(--encoding=cp437)
  (cd "$work/utf8" && "$bin" "${option[@]}" quotes.txt TODAY BCYAN - NS)
  ansilove -q -c 80 -o "$out/utf8-$mode.png" "$work/utf8/TODAY.ANS"
done
ls -l "$out"
