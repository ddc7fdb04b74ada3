#!/bin/sh
# Plays every transcript's input through a program and compares what it
# writes with the transcript's output, byte for byte; one line for each
# that differs and a last line that counts them, named by --label.
# --crlf: the program writes Windows line ends, which are taken back to
# plain ones first.
# Usage: tools/play-transcripts.sh [--crlf] [--label WORDS] DIR COMMAND...
set -eu
crlf=false
label=transcripts
while :; do
  case ${1-} in
  --crlf) crlf=true; shift ;;
  --label) label=$2; shift 2 ;;
  *) break ;;
  esac
done
if [ $# -lt 2 ]; then
  echo "usage: play-transcripts.sh [--crlf] [--label WORDS] DIR COMMAND..." >&2
  exit 2
fi
dir=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0
for input in "$dir"/*.in; do
  name=$(basename "$input" .in)
  status=0
  "$@" <"$input" >"$scratch/out" 2>"$scratch/err" || status=$?
  if $crlf; then
    tr -d '\r' <"$scratch/out" >"$scratch/plain"
    mv "$scratch/plain" "$scratch/out"
  fi
  if [ "$status" -eq 0 ] && cmp -s "$scratch/out" "${input%.in}.out"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name (exit status $status)"
    cmp "$scratch/out" "${input%.in}.out" 2>&1 | sed 's/^/  /' || true
    sed 's/^/  stderr: /' "$scratch/err" | head -n 5
  fi
done
echo "$label: $passed passed, $failed failed"
[ "$passed" -gt 0 ] && [ "$failed" -eq 0 ]
