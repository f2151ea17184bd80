#!/usr/bin/env bash
# Power loss on a real ext4 (data=ordered, the default): the program runs on a file system in a
# loop-mounted image; after a chosen time the image is copied as it stands, which is what ext4 had
# sent to the device (the page cache is what a power loss takes), and the copy is mounted, its
# journal replayed, and its files checked. Needs root and loop devices; exits 77 (skipped)
# without them. Usage: ext4_power_loss.sh ZELKAM_BINARY
set -euo pipefail
bin=$(realpath "$1")
skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "needs root"
command -v mkfs.ext4 > /dev/null && command -v losetup > /dev/null || skip "needs e2fsprogs and losetup"

work=$(mktemp -d)
devices=()
cleanup() {
  for m in "$work"/mnt "$work"/copy; do mountpoint -q "$m" && umount "$m"; done
  for d in "${devices[@]+"${devices[@]}"}"; do losetup -d "$d" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work"/mnt "$work"/copy

quotes=$'Alpha beta gamma\r\n!\r\nDelta\r\n!\r\nEpsilon zeta eta theta\r\n!\r\nIota\r\n!\r\n'
asc1=$'\r\nAlpha beta gamma\r\n'
ans1=$'\e[1;33m\r\nAlpha beta gamma\e[0;38m\r\n'
asc2=$'\r\n\r\nDelta\r\n'
ans2=$'\e[1;33m\r\n\r\nDelta\e[0;38m\r\n'
commit_s=1  # the journal's commit interval for the trials (mount option commit=)

# attach FILE VARIABLE: a loop device for the file, its name put in the variable.
attach() {
  local attached
  attached=$(losetup -f --show "$1") || skip "no loop device"
  devices+=("$attached")
  printf -v "$2" '%s' "$attached"
}
detach() {
  losetup -d "$1"
  local d kept=()
  for d in "${devices[@]}"; do [ "$d" = "$1" ] || kept+=("$d"); done
  devices=("${kept[@]}")
}

# trial NAME RUNS_BEFORE WAIT CHECK: runs the program RUNS_BEFORE times and syncs, runs it once
# more, waits WAIT seconds, copies the image and calls CHECK with the directory of the copy.
trial() {
  local name=$1 before=$2 wait_s=$3 check=$4 dev copy_dev
  rm -f "$work"/disk.img "$work"/copy.img
  truncate -s 32M "$work"/disk.img
  attach "$work"/disk.img dev
  mkfs.ext4 -q -F "$dev"
  mount -o commit=$commit_s "$dev" "$work"/mnt || skip "cannot mount ext4"
  mkdir "$work"/mnt/w
  printf '%s' "$quotes" > "$work"/mnt/w/QUOTES.TXT
  for ((i = 0; i < before; i++)); do (cd "$work"/mnt/w && "$bin" QUOTES.TXT TODAY - NS); done
  sync
  (cd "$work"/mnt/w && "$bin" QUOTES.TXT TODAY - NS)
  sleep "$wait_s"
  cp --sparse=always "$work"/disk.img "$work"/copy.img
  umount "$work"/mnt
  detach "$dev"
  attach "$work"/copy.img copy_dev
  mount "$copy_dev" "$work"/copy
  if "$check" "$work"/copy/w; then echo "ok: $name"; else echo "FAILED: $name"; failed=1; fi
  umount "$work"/copy
  detach "$copy_dev"
}

# is FILE BYTES...: the file holds one of the byte strings ("-" for no file).
is() {
  local file=$1 want
  shift
  for want in "$@"; do
    if [ "$want" = - ]; then [ -e "$file" ] || return 0; continue; fi
    [ -f "$file" ] && [ "$(cat "$file"; echo .)" = "$want." ] && return 0
  done
  if [ ! -e "$file" ]; then
    echo "  $file: missing"
  elif [ ! -s "$file" ]; then
    echo "  $file: empty"
  else
    echo "  $file:$(od -An -c "$file" | tr -s ' ' | tr -d '\n')"
  fi
  return 1
}

# The first run, the power lost after the journal's commit: the new state, and each display file
# whole or none (never an empty file: a file new at its name is forced before its rename).
first_run() {
  is "$1"/zelkam.inf $' 1 \r\n 4 \r\n' && is "$1"/TODAY.ASC "$asc1" - && is "$1"/TODAY.ANS "$ans1" -
}
# A second run, the power lost at once: the new state (forced); display files old or new, whole.
replaced_at_once() {
  is "$1"/zelkam.inf $' 2 \r\n 4 \r\n' && is "$1"/TODAY.ASC "$asc1" "$asc2" &&
    is "$1"/TODAY.ANS "$ans1" "$ans2"
}
# A second run, the power lost after the commit: the renames over the old files waited for the
# new files' blocks, so the new display files are there, whole.
replaced_after_commit() {
  is "$1"/zelkam.inf $' 2 \r\n 4 \r\n' && is "$1"/TODAY.ASC "$asc2" && is "$1"/TODAY.ANS "$ans2"
}

failed=0
trial "first run, power lost after the commit" 0 $((commit_s + 2)) first_run
trial "second run, power lost at once" 1 0 replaced_at_once
trial "second run, power lost after the commit" 1 $((commit_s + 2)) replaced_after_commit
exit $failed
