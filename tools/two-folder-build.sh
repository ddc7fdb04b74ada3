#!/usr/bin/env bash
# The same committed source, unpacked and built in two folders of
# different names and depths, with the default build type, must give the
# same program, byte for byte.  Usage: tools/two-folder-build.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for dir in "$scratch/a" "$scratch/second/much/deeper/b"; do
  mkdir -p "$dir/source"
  git -C "$top" archive --format=tar HEAD | tar -C "$dir/source" -xf -
  cmake -S "$dir/source" -B "$dir/build" -DESKERWYN_TESTS=OFF >/dev/null
  cmake --build "$dir/build" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
done
if ! cmp "$scratch/a/build/src/eskerwyn" \
    "$scratch/second/much/deeper/b/build/src/eskerwyn"; then
  echo "two-folder-build: the two programs differ" >&2
  exit 1
fi
echo "two-folder-build: the same program from two folders" \
  "($(sha256sum <"$scratch/a/build/src/eskerwyn" | cut -c1-16))"
