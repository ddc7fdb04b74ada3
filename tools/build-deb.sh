#!/usr/bin/env bash
# Builds the Debian package with dpkg-buildpackage in a scratch copy of
# the source tree (it writes its results beside the tree it builds) and
# puts the .deb in OUT_DIR.  Usage: tools/build-deb.sh OUT_DIR
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/eskerwyn"
tar -C "$top" --exclude='./build*' --exclude=./dist --exclude=./.git \
  --exclude=./node_modules --exclude=./obj-\* -cf - . |
  tar -C "$scratch/eskerwyn" -xf -
(cd "$scratch/eskerwyn" && dpkg-buildpackage -b -us -uc >"$scratch/log" 2>&1) ||
  { tail -n 40 "$scratch/log"; exit 1; }
cp "$scratch"/eskerwyn_*.deb "$out/"
ls "$out"/eskerwyn_*.deb
