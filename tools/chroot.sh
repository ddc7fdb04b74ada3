#!/usr/bin/env bash
# Makes, once, a Debian chroot for the release's builds and checks, from
# the archives that apt already uses (the security archive and updates
# included), brings it up to date each time it is asked for, and prints
# its folder.  The chroots are kept outside the tree, in
# ESKERWYN_CHROOT_CACHE (/var/cache/eskerwyn-chroots by default).  Needs
# root and mmdebstrap.  Usage: tools/chroot.sh SUITE ARCHITECTURES PACKAGES
set -euo pipefail
suite=$1
architectures=$2
packages=$3
top=$(cd "$(dirname "$0")/.." && pwd)
cache=${ESKERWYN_CHROOT_CACHE:-/var/cache/eskerwyn-chroots}
# The sources are read from apt, here and now; they are written nowhere
# but into the chroot's own apt.
sources=$(sh "$top/tools/mirrors.sh" "$suite")
key=$(printf '%s %s %s %s' "$suite" "$architectures" "$packages" "$sources" |
  sha256sum | cut -c1-12)
dir=$cache/$suite-$key
if [ ! -d "$dir/usr" ]; then
  mkdir -p "$cache"
  rm -rf "$dir.new"
  printf '%s\n' "$sources" |
    mmdebstrap --quiet --mode=root --variant=apt \
      --architectures="$architectures" --include="$packages" \
      "$suite" "$dir.new" - >&2
  mv "$dir.new" "$dir"
else
  bash "$top/tools/in-chroot.sh" "$dir" /bin/sh -c \
    'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get -y -qq upgrade' \
    >/dev/null 2>&1 || { echo "chroot: $dir could not be brought up to date" >&2
      exit 1; }
fi
echo "$dir"
