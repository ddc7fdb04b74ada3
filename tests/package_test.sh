#!/usr/bin/env bash
# Builds the .deb, unpacks it into a scratch root, checks what it holds,
# renders its manual page and plays a scripted game with the installed
# binary.  Usage: package_test.sh BUILD_DIR TESTS_DIR
set -euo pipefail
build=$1
tests=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >/dev/null
deb=$(ls "$scratch"/out/eskerwyn_*.deb)

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
expected=$'./usr/bin/eskerwyn\n./usr/share/man/man6/eskerwyn.6'
if [ "$files" != "$expected" ]; then
  echo "the package holds:"; echo "$files"; exit 1
fi

dpkg -x "$deb" "$scratch/root"
page="$scratch/root/usr/share/man/man6/eskerwyn.6"
warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "the manual page renders with warnings:"; echo "$warnings"; exit 1
fi

game=full_game_prisoner_freed
timeout 20 "$scratch/root/usr/bin/eskerwyn" \
  <"$tests/transcripts/$game.in" >"$scratch/out.txt"
cmp "$scratch/out.txt" "$tests/transcripts/$game.out"
echo "package ok: $(basename "$deb")"
