#!/usr/bin/env bash
# Debian's own rebuild: the source package in DIST_DIR unpacked and built
# as a buildd builds it, by dpkg-buildpackage in a clean Debian chroot of
# this system's release (made afresh, security updates included), as a
# normal user, without network; the .deb it makes must be DIST_DIR's, byte
# for byte.  Needs mmdebstrap and uidmap; as root it runs as the user that
# tools/as-user.sh names.  Usage: tools/rebuild-check.sh DIST_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dist=$(cd "$1" && pwd)
dsc=$(cd "$dist" && ls eskerwyn_*.dsc)
version=${dsc#eskerwyn_}
version=${version%.dsc}
deb=eskerwyn_${version}_$(dpkg --print-architecture).deb

# What the user works on is its own: a folder it can read and write.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
(cd "$dist" && cp "$dsc" eskerwyn_*.orig.tar.gz \
  "eskerwyn_$version.debian.tar.xz" "$work/")
cp "$top/tools/as-user.sh" "$work/"
mkdir -m 777 "$work/rebuilt"
sh "$top/tools/mirrors.sh" >"$work/sources"
chmod -R a+rX "$work"

# Build-Depends from the archive; the build itself with no network.
bash "$work/as-user.sh" sh -c '
  cd "$1" && mmdebstrap --quiet --mode=unshare --variant=buildd \
    --customize-hook="mkdir \"\$1/build\"" \
    --customize-hook="copy-in $2 $3 $4 /build" \
    --customize-hook="chroot \"\$1\" apt-get build-dep -y -q /build/$2 >/dev/null" \
    --customize-hook="chroot \"\$1\" sh -c \"cd /build && dpkg-source -x $2 eskerwyn >/dev/null\"" \
    --customize-hook="unshare --net chroot \"\$1\" sh -c \"cd /build/eskerwyn && dpkg-buildpackage -b -us -uc >/build/log 2>&1\" || { chroot \"\$1\" tail -n 40 /build/log; exit 1; }" \
    --customize-hook="copy-out /build/$5 rebuilt" \
    "$(awk '\''$3 !~ /-/ { print $3; exit }'\'' sources)" /dev/null - <sources
' rebuild "$work" "$dsc" "$(cd "$work" && ls eskerwyn_*.orig.tar.gz)" \
  "eskerwyn_$version.debian.tar.xz" "$deb"
cp "$work/rebuilt/$deb" "${ESKERWYN_REBUILT:-/dev/null}" 2>/dev/null || true
if ! cmp "$work/rebuilt/$deb" "$dist/$deb"; then
  echo "rebuild-check: the rebuilt $deb differs from the release's" >&2
  command -v diffoscope >/dev/null &&
    diffoscope "$work/rebuilt/$deb" "$dist/$deb" | head -n 60
  exit 1
fi
echo "rebuild-check: $deb rebuilt from $dsc, as a normal user without" \
  "network, is the release's byte for byte"
