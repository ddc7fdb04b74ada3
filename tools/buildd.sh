#!/usr/bin/env bash
# Builds a Debian source package as a buildd does: unpacked and built by
# dpkg-buildpackage in a clean chroot of this system's release (the
# buildd variant and the package's build dependencies, kept as a tarball
# by tools/chroot-tarball.sh), with no network, as whoever runs it
# (mmdebstrap's unshare mode: root or a normal user).  Nothing of the
# host but the source package goes in, so nothing of it can taint the
# build.  Every file the build leaves beside the source goes to OUT_DIR.
# DEB_BUILD_OPTIONS is passed on.
# Usage: tools/buildd.sh DSC OUT_DIR [dpkg-buildpackage option...]
set -euo pipefail
dsc=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
out=$(mkdir -p "$2" && cd "$2" && pwd)
shift 2
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/chroot-cache.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$top/tools/mirrors.sh" >"$work/sources"
mkdir "$work/in"
cp "$dsc" "$work/in/"
sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]* [0-9]* //p' "$dsc" |
  while read -r file; do cp "$(dirname "$dsc")/$file" "$work/in/"; done

# The build dependencies, every one of them (those of the tests too),
# named as packages: the source package's own list without versions,
# profiles or architectures.
deps=$(awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); print; next }
  on && /^ / { print; next } { on = 0 }' "$dsc" |
  sed 's/([^)]*)//g; s/<[^>]*>//g; s/\[[^]]*\]//g' | tr -d ' \n' |
  sed 's/debhelper-compat/debhelper/; s/,$//')
tarball=$(bash "$top/tools/chroot-tarball.sh" buildd \
  "$(dpkg --print-architecture)" "$deps")

# The options go into the script that runs inside as they are: plain
# words only.
for option in "$@" "${DEB_BUILD_OPTIONS:-}"; do
  case $option in
  *[!A-Za-z0-9=,._\ -]*) echo "buildd: a strange option: $option" >&2; exit 2 ;;
  esac
done
cat >"$work/inside.sh" <<INSIDE
set -e
cd /build
dpkg-source -x $(basename "$dsc") package >/dev/null 2>&1
mkdir out
cd package
DEB_BUILD_OPTIONS='${DEB_BUILD_OPTIONS:-}' dpkg-buildpackage -us -uc $* \
  >/build/log 2>&1 || { tail -n 60 /build/log >&2; exit 1; }
cd /build
for file in *; do
  case \$file in log | inside.sh) ;; *) [ ! -f "\$file" ] || cp "\$file" out/ ;; esac
done
INSIDE

mmdebstrap --quiet --mode=unshare --variant=custom --skip=update \
  --setup-hook="$(unpack_hook "$tarball")" \
  --customize-hook='mkdir "$1/build"' \
  --customize-hook="sync-in $work/in /build" \
  --customize-hook="upload $work/inside.sh /build/inside.sh" \
  --customize-hook='unshare --net chroot "$1" sh /build/inside.sh' \
  --customize-hook="sync-out /build/out $work/out" \
  "$(awk '$3 !~ /-/ { print $3; exit }' "$work/sources")" \
  /dev/null - <"$work/sources" >&2
cp "$work"/out/* "$out/"
