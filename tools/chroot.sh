#!/usr/bin/env bash
# Makes, once, a Debian chroot for the release's builds and checks, from
# the package mirror that apt already uses, and prints its folder.  The
# chroots are kept outside the tree, in ESKERWYN_CHROOT_CACHE
# (/var/cache/eskerwyn-chroots by default).  Needs root and mmdebstrap.
# Usage: tools/chroot.sh SUITE ARCHITECTURES PACKAGES
set -euo pipefail
suite=$1
architectures=$2
packages=$3
cache=${ESKERWYN_CHROOT_CACHE:-/var/cache/eskerwyn-chroots}
key=$(printf '%s %s %s' "$suite" "$architectures" "$packages" | sha256sum |
  cut -c1-12)
dir=$cache/$suite-$key
if [ ! -d "$dir/usr" ]; then
  # The mirror is read from apt, here and now; it is written nowhere.
  mirror=$(apt-get indextargets --format '$(REPO_URI)' \
    'Created-By: Packages' | grep -v -- '-security' | head -n 1)
  mkdir -p "$cache"
  rm -rf "$dir.new"
  mmdebstrap --quiet --mode=root --variant=apt \
    --architectures="$architectures" --include="$packages" \
    "$suite" "$dir.new" "$mirror" >&2
  mv "$dir.new" "$dir"
fi
echo "$dir"
