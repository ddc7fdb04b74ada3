#!/usr/bin/env bash
# Builds the Debian source package and the .deb with dpkg-buildpackage in
# a scratch copy of the source tree (it writes its results beside the
# tree it builds) and puts the .dsc, its tarball and the .deb in OUT_DIR;
# options such as -aarm64 -B (a cross-built .deb alone) go to it.
# Usage: tools/build-deb.sh OUT_DIR [dpkg-buildpackage option...]
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd)
shift
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/eskerwyn"
# The source alone: no build folders, no releases, no installed packages.
tar -C "$top" --exclude='./build*' --exclude=./dist --exclude=./.git \
  --exclude=node_modules --exclude='./obj-*' -cf - . |
  tar -C "$scratch/eskerwyn" -xf -
# When it fails, the reason is at the end of its output.
(cd "$scratch/eskerwyn" && dpkg-buildpackage -us -uc "$@" >"$scratch/log" 2>&1) ||
  { echo "build-deb: dpkg-buildpackage failed:" >&2
    tail -n 60 "$scratch/log" >&2; exit 1; }
# A binary-only build (-B) has no source package.
for file in "$scratch"/eskerwyn_*.dsc "$scratch"/eskerwyn_*.tar.* \
    "$scratch"/eskerwyn_*.deb; do
  [ ! -e "$file" ] || cp "$file" "$out/"
done
ls "$out"/eskerwyn_*.deb
