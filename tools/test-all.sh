#!/usr/bin/env bash
# `make test`: the suite of one build, the Windows transcripts and the
# page's tests, each to the end even when one before failed, then one
# summary line per suite, so that the results stand together at the
# bottom.  Usage: tools/test-all.sh MAKE_ARGUMENTS...
set -uo pipefail
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
failed=0
run() {  # NAME TARGET
  make --no-print-directory "${@:3}" "$2" 2>&1 | tee "$logs/$1"
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || failed=1
  echo "$status" >"$logs/$1.status"
}
run suite check "$@"
run windows windows-test "$@"
run page web-test "$@"

summary() {  # NAME LABEL LINE
  local status
  status=$(cat "$logs/$1.status")
  if [ -n "$3" ]; then
    echo "$2: $3"
  else
    echo "$2: no summary (exit status $status)"
  fi
}
echo
echo "== make test, by suite"
summary suite "C++ suite" "$(sed -n 's/^ctest: //p' "$logs/suite" | tail -n 1)"
summary windows "Windows transcripts" \
  "$(sed -n 's/^windows transcripts: //p' "$logs/windows" | tail -n 1)"
# node's runner: a cancelled test (its hook failed, its time ran out) is
# a failed one.
count() {  # WHAT
  sed -n "s/^# $1 //p" "$logs/page" | tail -n 1
}
pass=$(count pass)
fail=$(count fail)
cancelled=$(count cancelled)
fail=$((${fail:-0} + ${cancelled:-0}))
skipped=$(count skipped)
summary page "page tests" "${pass:+$pass passed, $fail failed, ${skipped:-0} skipped}"
if [ "${fail:-0}" -gt 0 ]; then
  failed=1
fi
if [ "${skipped:-0}" -gt 0 ] && [ -n "${ESKERWYN_NO_SKIPS:-}" ]; then
  echo "page tests: $skipped skipped, which fails here" >&2
  failed=1
fi
exit "$failed"
