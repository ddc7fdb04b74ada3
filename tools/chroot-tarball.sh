#!/usr/bin/env bash
# A Debian chroot of this system's release as a tarball, made by
# mmdebstrap in unshare mode (so any user can) from the archives apt uses,
# security updates included, and kept (tools/chroot-cache.sh): its name
# holds its variant, architectures and packages and the archives' state
# (their InRelease files), so that when any of them changes a new one is
# made and the old one removed, and a stale one is never used.  A tarball
# whose sum does not hold (a build cut short, a full disk) is made
# afresh.  The packages fetched are kept for the next tarball
# (packages/).  Prints its path; unpack_hook in chroot-cache.sh starts a
# chroot from it.
# Usage: tools/chroot-tarball.sh VARIANT ARCHITECTURES PACKAGES
set -euo pipefail
variant=$1
architectures=$2
packages=$3
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/chroot-cache.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$top/tools/mirrors.sh" >"$work/sources"
suite=$(awk '$3 !~ /-/ { print $3; exit }' "$work/sources")

# The archives' state, from their signed release files.
while read -r _ uri dist _; do
  if ! /usr/lib/apt/apt-helper download-file \
      "${uri%/}/dists/$dist/InRelease" "$work/release" >/dev/null 2>&1; then
    echo "chroot-tarball: ${uri%/}/dists/$dist/InRelease could not be fetched" >&2
    exit 1
  fi
  cat "$work/release" >>"$work/state"
done <"$work/sources"
# As Debian 12's buildds have their chroots: /bin, /lib and /sbin not
# merged into /usr.
layout=/usr/share/mmdebstrap/hooks/no-merged-usr
kind=$(printf '%s\n' "$variant" "$architectures" "$packages" "$layout" |
  cat - "$work/sources" | sha256sum | cut -c1-12)
state=$(sha256sum <"$work/state" | cut -c1-12)
name=$suite-$variant-$kind-$state.tar

kept_find "$name" && exit 0

mkdir -p "$cache"
# One maker at a time for each kind; a second waits and takes its tarball.
exec 9>"$cache/.$suite-$variant-$kind.lock"
flock 9
if kept_whole "$cache" "$name"; then
  echo "$cache/$name"
  exit 0
fi
if [ -e "$cache/$name" ]; then
  echo "chroot-tarball: $cache/$name does not match its sum; made afresh" >&2
fi
rm -f "$cache/$name" "$cache/$name.sha256"
# The packages fetched for every chroot are kept in one folder beside
# them, so that a new archive state fetches only what changed (apt
# checks each kept one against the archive's sums before it uses it).
mkdir -p "$cache/packages"
mmdebstrap --quiet --mode=unshare --variant="$variant" --hook-dir="$layout" \
  --architectures="$architectures" ${packages:+--include="$packages"} \
  --skip=essential/unlink \
  --setup-hook='mkdir -p "$1/var/cache/apt/archives"' \
  --setup-hook="sync-in $cache/packages /var/cache/apt/archives/" \
  --customize-hook="sync-out /var/cache/apt/archives $cache/packages" \
  "$suite" "$work/$name" - <"$work/sources" >&2
kept_store "$work/$name" "$name"
# The same kind of another archive state goes.
for old in "$cache/$suite-$variant-$kind-"*.tar; do
  [ "$old" = "$cache/$name" ] || rm -f "$old" "$old.sha256"
done
echo "$cache/$name"
