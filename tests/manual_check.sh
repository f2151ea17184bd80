#!/usr/bin/env bash
# The manual page as made for the build tree (PAGE, build/zelkam.1): clean at mandoc's style
# level (lines of at most 80 bytes among them), with its sections in the order of man-pages(7);
# DIAGNOSTICS, which man-pages(7) does not name, stands before ERRORS, as mdoc(7) orders them.
# Prints what is wrong; exits 1 when anything is.
set -euo pipefail
page=${1:?usage: manual_check.sh PAGE}

bad=0
lint=$(mandoc -T lint -W style "$page" 2>&1 || true)
if [[ -n $lint ]]; then
  echo "$lint"
  bad=1
fi
sections=$(sed -n 's/^\.SH //p' "$page" | tr '\n' ',')
expected="NAME,SYNOPSIS,DESCRIPTION,OPTIONS,EXIT STATUS,DIAGNOSTICS,ERRORS,ENVIRONMENT,FILES,NOTES,EXAMPLES,SEE ALSO,"
if [[ $sections != "$expected" ]]; then
  echo "$page: sections $sections; expected $expected"
  bad=1
fi
exit "$bad"
