#!/usr/bin/env bash
# Puts the complete source of Debian's glibc at VERSION into DIST_DIR as
# glibc-VERSION-source.tar.gz: the upstream tarball and Debian's debian/
# folder with its patches, as Debian's glibc-source package of that very
# version carries them (fetched with apt from the archives apt uses here,
# with an apt state of its own: nothing of the system's apt is changed,
# and no root is needed; once for each version, then kept).  Dated and
# packed as the release's own files.
# Usage: tools/glibc-source.sh VERSION DIST_DIR
set -euo pipefail
version=$1
dist=$(cd "$2" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/get"
# Fetched once for each version, and kept beside the chroots' tarballs
# (tools/chroot-cache.sh).
. "$top/tools/chroot-cache.sh"
kept=glibc-source_${version//:/%3a}.deb
if ! deb=$(kept_find "$kept"); then
  sh "$top/tools/mirrors.sh" >"$state/sources.list"
  apt=(apt-get -q -o Dir::Etc::SourceList="$state/sources.list"
    -o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists="$state/lists"
    -o Dir::Cache="$state/cache" -o Debug::NoLocking=1
    -o APT::Sandbox::User="$(id -un)")
  "${apt[@]}" update >/dev/null
  (cd "$state/get" && "${apt[@]}" download "glibc-source=$version" >/dev/null)
  deb=$(ls "$state"/get/glibc-source_*.deb)
  # Kept where it can be; used from wherever it is now.
  kept_store "$deb" "$kept" 2>/dev/null || true
  [ -f "$deb" ] || deb=$cache/$kept
fi
if [ "$(dpkg-deb -f "$deb" Version)" != "$version" ]; then
  echo "glibc-source: the archive gave another version than $version" >&2
  exit 1
fi
dpkg-deb -x "$deb" "$state/unpacked"
folder=$state/glibc-$version-source
mv "$state/unpacked/usr/src/glibc" "$folder"
tar -C "$state" --sort=name --mtime="@${SOURCE_DATE_EPOCH:-0}" --owner=0 \
  --group=0 --numeric-owner --mode=u+rwX,go+rX,go-w --format=gnu -cf - \
  "glibc-$version-source" | gzip -9n >"$dist/glibc-$version-source.tar.gz"
echo "$dist/glibc-$version-source.tar.gz"
