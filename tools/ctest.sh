#!/usr/bin/env bash
# The ctest cases of one build, each to its end, then a line of counts.
# Where ESKERWYN_NO_SKIPS is set (CI sets it), a test that did not run
# fails the run: what cannot run there is a failure there.
# Usage: tools/ctest.sh BUILD_DIR JOBS
set -uo pipefail
build=$1
jobs=$2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --test-dir "$build" --output-on-failure -j "$jobs" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
# ctest lists each test that did not run, with why, after its summary.
skipped=$(grep -cE '^[[:space:]]+[0-9]+ - .* \((Skipped|Disabled|Not Run)\)$' \
  "$log")
total=$(sed -n 's/^[0-9]*% tests passed, [0-9]* tests failed out of \([0-9]*\)$/\1/p' \
  "$log" | tail -n 1)
failed=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests failed out of [0-9]*$/\1/p' \
  "$log" | tail -n 1)
if [ -z "$total" ]; then
  echo "ctest: no summary (exit status $status)"
  exit 1
fi
echo "ctest: $((total - failed - skipped)) passed, $failed failed, $skipped skipped"
if [ "$skipped" -gt 0 ] && [ -n "${ESKERWYN_NO_SKIPS:-}" ]; then
  echo "ctest: $skipped did not run, which fails here" >&2
  exit 1
fi
exit "$status"
