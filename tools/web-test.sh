#!/usr/bin/env bash
# The page's tests in node's runner, bounded in time, with the browsers'
# home, caches (Mesa's too, which it finds from the password file where
# no folder is named) and temporary folders in one scratch folder,
# removed however the run ends, once every test has stopped: what a test
# cut short could not remove goes with it.
# Usage: tools/web-test.sh SITE TRANSCRIPTS SECONDS
set -uo pipefail
site=$1
transcripts=$2
seconds=$3
# A short name: the browsers' sockets go below it, and a socket's path
# has room for 107 bytes.
home=$(mktemp -d "${TMPDIR:-/tmp}/ew.XXXXXX") || exit
trap 'rm -rf "$home"' EXIT
cd "$(dirname "$0")/../web" || exit
# timeout runs the tests in a process group of its own, which a Ctrl-C
# at the terminal does not reach: the signal is handed on to it, and it
# hands it to the tests, which stop what they started.
HOME=$home TMPDIR=$home XDG_CACHE_HOME=$home/.cache \
  MESA_SHADER_CACHE_DIR=$home/mesa \
  ESKERWYN_SITE=$site ESKERWYN_TRANSCRIPTS=$transcripts \
  timeout --kill-after=30 "$seconds" node --test test/*.test.mjs &
tests=$!
for signal in INT TERM HUP; do
  # shellcheck disable=SC2064
  trap "kill -s $signal $tests 2>/dev/null" "$signal"
done
# A signal ends the wait, not the tests: wait again until they are gone.
while :; do
  status=0
  wait "$tests" || status=$?
  kill -0 "$tests" 2>/dev/null || break
done
# The runner is gone at once; its test files, still in its group, may be
# closing their browsers yet.  Done when they are, or after 30 s.
for _ in $(seq 150); do
  pgrep -g "$tests" >/dev/null || break
  sleep 0.2
done
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "web-test: past $seconds s; still running:"
  pgrep -a -f -u "$(id -u)" \
    'Xvfb|orca|chrom|firefox|WebKit|dbus-daemon|speech-dispatcher' || true
fi
exit "$status"
