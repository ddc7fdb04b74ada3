#!/usr/bin/env bash
# Plays every transcript's input with the Windows build under wine and
# compares with the same expected output as the native build, Windows line
# ends aside.  Usage: windows_transcripts.sh EXE TESTS_DIR
set -euo pipefail
exe=$1
tests=$2
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
export WINEDEBUG=-all
# A prefix of its own, removed at the end: each is hundreds of megabytes.
scratch=$(mktemp -d)
export WINEPREFIX=$scratch/wine
# Wine also writes menus and caches below HOME and into the temporary
# folder: both go in the scratch folder too.
mkdir "$scratch/home" "$scratch/tmp"
export HOME=$scratch/home TMPDIR=$scratch/tmp
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
# wine, under timeout in a process group of its own, never sees a
# Ctrl-C and ends as if none came: the shell stops on it itself, once
# the step under way is done.
trap 'exit 130' INT TERM HUP
# The first start of a new prefix sets it up; no display is needed.
timeout 300 "$wine" wineboot --init >/dev/null 2>&1 || true

sh "$(dirname "$0")/../tools/play-transcripts.sh" --crlf \
  --label "windows transcripts" "$tests/transcripts" timeout 60 "$wine" "$exe"
