#!/usr/bin/env bash
# Holds the source tree to its layout (docs/architecture.md): a folder includes only its own
# headers and those of the folders it may use, and only src/linux and src/app include POSIX,
# Linux or ALSA headers. Prints every include that breaks a rule; exits 1 when there is one.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# What each folder may include besides its own headers. Tests beside the code may also use the
# fakes, the folder above their own and, for a whole run, the run itself.
declare -A uses=(
  [app]="run check cmdline rotation rotation/scan display screens text platform console core linux"
  [check]="rotation rotation/scan display text platform console core"
  [run]="cmdline rotation rotation/scan display screens text platform console core"
  [cmdline]="text platform console core"
  [rotation]="rotation/scan text platform console core"
  [rotation/scan]="text platform console core"
  [display]="text platform console core"
  [screens]="text platform console core"
  [text]="platform console core"
  [platform]="console core"
  [console]="core"
  [core]=""
  [linux]="text platform console core"
  [testing]="linux text platform console core"
)
platform_headers='#include <(unistd|fcntl|termios|dlfcn|poll|dirent|langinfo|signal|pthread)\.h>|#include <(sys|alsa)/'

bad=0
while IFS= read -r file; do
  folder=$(dirname "${file#src/}")
  if [[ -z ${uses[$folder]+set} ]]; then
    echo "$file: a folder the layout does not know"
    bad=1
    continue
  fi
  allowed=" $folder ${uses[$folder]} "
  if [[ $file == *_test.cpp ]]; then allowed+=" testing run ${folder%/*} "; fi
  while IFS= read -r included; do
    dir=$(dirname "$included")
    if [[ $allowed != *" $dir "* ]]; then
      echo "$file: includes $included, which $folder may not use"
      bad=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\/[^"]*\)".*/\1/p' "$file")
  if [[ $folder != linux && $folder != app ]] && grep -qE "$platform_headers" "$file"; then
    grep -nE "$platform_headers" "$file" | sed "s|^|$file:|;s|\$| (platform headers belong in src/linux)|"
    bad=1
  fi
done < <(find src -name '*.h' -o -name '*.cpp' | sort)
exit "$bad"
