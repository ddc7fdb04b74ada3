#!/usr/bin/env bash
# Builds the Debian source package and the .deb with dpkg-buildpackage in
# a scratch copy of the source tree (it writes its results beside the
# tree it builds) and puts what it made in OUT_DIR: the .dsc, the
# .orig.tar.gz and .debian.tar.xz, the .debs, .buildinfo and .changes.
# The upstream tarball is --orig's, the release's source tarball; without
# it one is made from the tree.  Other options, such as -S (the source
# package alone), go to dpkg-buildpackage.
# Usage: tools/build-deb.sh OUT_DIR [--orig TARBALL] [option...]
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd)
shift
orig=
if [ "${1-}" = --orig ]; then
  orig=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
  shift 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
upstream=$(sh "$top/tools/version.sh" "$top")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/eskerwyn-$upstream"
# The source alone: no build folders, no releases, no installed packages.
tar -C "$top" --exclude='./build*' --exclude=./dist --exclude=./.git \
  --exclude=node_modules --exclude='./obj-*' -cf - . |
  tar -C "$scratch/eskerwyn-$upstream" -xf -
if [ -n "$orig" ]; then
  cp "$orig" "$scratch/eskerwyn_$upstream.orig.tar.gz"
else
  # Upstream's files only: debian/ goes in the .debian.tar.xz.
  tar -C "$scratch" --sort=name --mtime=@0 --owner=0 --group=0 \
    --numeric-owner --mode=u+rwX,go+rX,go-w --exclude="eskerwyn-$upstream/debian" \
    -cf - "eskerwyn-$upstream" | gzip -9n >"$scratch/eskerwyn_$upstream.orig.tar.gz"
fi
# When it fails, the reason is at the end of its output.
(cd "$scratch/eskerwyn-$upstream" &&
  dpkg-buildpackage -us -uc "$@" >"$scratch/log" 2>&1) ||
  { echo "build-deb: dpkg-buildpackage failed:" >&2
    tail -n 60 "$scratch/log" >&2; exit 1; }
# A binary-only build (-B) has no source package.
for file in "$scratch"/eskerwyn_* "$scratch"/eskerwyn-dbgsym_*; do
  case $file in
  *.dsc | *.orig.tar.gz | *.debian.tar.xz | *.deb | *.buildinfo | *.changes)
    cp "$file" "$out/" ;;
  esac
done
# What it made: the .debs, or for a source-only build (-S) the .dsc.
ls "$out"/eskerwyn_*.deb 2>/dev/null || ls "$out"/eskerwyn_*.dsc
