#!/usr/bin/env bash
# Debian's own rebuild: the source package in DIST_DIR unpacked and built
# with its tests as a buildd builds it (tools/buildd.sh: in a clean
# Debian chroot of this system's release, security updates included,
# without network), as a normal user; the .deb it makes must be
# DIST_DIR's, byte for byte.  Needs mmdebstrap and uidmap; as root it runs
# as the user that tools/as-user.sh names.
# Usage: tools/rebuild-check.sh DIST_DIR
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
cp -r "$top/tools" "$work/"
mkdir -m 777 "$work/rebuilt"
chmod -R a+rX "$work"

bash "$work/tools/as-user.sh" bash "$work/tools/buildd.sh" "$work/$dsc" \
  "$work/rebuilt" -b
cp "$work/rebuilt/$deb" "${ESKERWYN_REBUILT:-/dev/null}" 2>/dev/null || true
if ! cmp "$work/rebuilt/$deb" "$dist/$deb"; then
  echo "rebuild-check: the rebuilt $deb differs from the release's" >&2
  command -v diffoscope >/dev/null &&
    diffoscope "$work/rebuilt/$deb" "$dist/$deb" | head -n 60
  exit 1
fi
echo "rebuild-check: $deb rebuilt from $dsc, as a normal user without" \
  "network, is the release's byte for byte"
