#!/usr/bin/env bash
# Builds the .deb as Debian does (dpkg-buildpackage), holds it to lintian
# (no error, no warning), checks what it holds, unpacks it into a scratch
# root, renders its manual page and plays a scripted game with the
# installed binary.  Usage: package_test.sh SOURCE_DIR TESTS_DIR
set -euo pipefail
top=$1
tests=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# lintian and dpkg-buildpackage leave caches in the temporary folder.
mkdir "$scratch/tmp"
export TMPDIR=$scratch/tmp

deb=$(bash "$top/tools/build-deb.sh" "$scratch/out")

lint=$(lintian --fail-on error,warning "$deb" 2>&1) ||
  { echo "lintian:"; echo "$lint"; exit 1; }

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
expected='./usr/games/eskerwyn
./usr/share/doc/eskerwyn/changelog.gz
./usr/share/doc/eskerwyn/copyright
./usr/share/lintian/overrides/eskerwyn
./usr/share/man/man6/eskerwyn.6.gz'
if [ "$files" != "$expected" ]; then
  echo "the package holds:"; echo "$files"; exit 1
fi

dpkg -x "$deb" "$scratch/root"
page="$scratch/root/usr/share/man/man6/eskerwyn.6.gz"
warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "the manual page renders with warnings:"; echo "$warnings"; exit 1
fi

game=full_game_prisoner_freed
timeout 20 "$scratch/root/usr/games/eskerwyn" \
  <"$tests/transcripts/$game.in" >"$scratch/out.txt"
cmp "$scratch/out.txt" "$tests/transcripts/$game.out"
echo "package ok: $(basename "$deb"), lintian clean"
