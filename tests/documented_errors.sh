#!/usr/bin/env bash
# Every error number the program knows (src/core/error_number.h) has its entry in the manual
# page's ERRORS section and a row in the README's error table. Prints each one missing; exits 1
# when there is one.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

numbers=$(sed -n 's/^ *k[A-Za-z]* = \([0-9]*\),.*/\1/p' src/core/error_number.h | sort -n)
[[ -n $numbers ]] || { echo "no error numbers found in src/core/error_number.h"; exit 1; }
# The page's ERRORS section: its tagged paragraphs, ".TP" then ".B number".
manual=$(sed -n '/^\.SH ERRORS/,/^\.SH /p' man/zelkam.1.in | sed -n '/^\.TP/{n;s/^\.B \([0-9]*\)$/\1/p}')
# The README's table under "### The error screen": rows "| number | name | cause |".
readme=$(sed -n '/^### The error screen/,/^##/p' README.md | sed -n 's/^| \([0-9]*\) |.*/\1/p')

bad=0
for n in $numbers; do
  grep -qx "$n" <<< "$manual" || { echo "man/zelkam.1.in: ERRORS lacks error $n"; bad=1; }
  grep -qx "$n" <<< "$readme" || { echo "README.md: the error table lacks error $n"; bad=1; }
done
exit "$bad"
