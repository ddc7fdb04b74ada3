#!/usr/bin/env bash
# Everything arm64 of the release, built in a clean Debian chroot with
# arm64 as a foreign architecture, made by mmdebstrap in unshare mode (so
# any user can, root or not; the host is left as it is), from the
# archives apt uses, security updates included, and kept as a tarball
# (tools/chroot-tarball.sh): the .deb (cross-built by
# dpkg-buildpackage, with its dbgsym, .buildinfo and .changes) and the
# static Linux program, linked with the chroot's libc6-dev:arm64.  OUT_DIR
# gets those, the program's manual page, "glibc" (the C library's package
# and version) and "sysroot" (the arm64 C library the .deb's program runs
# on under qemu).  Usage: tools/arm64-build.sh SOURCE_DIR OUT_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/chroot-cache.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -C "$src" -cf "$work/source.tar" .
sh "$top/tools/mirrors.sh" >"$work/sources"
suite=$(awk '$3 !~ /-/ { print $3; exit }' "$work/sources")
mkdir "$work/out"

# Run inside, with an environment of the chroot's own and the release's
# date.
cat >"$work/inside.sh" <<'INSIDE'
set -e
cd /build/eskerwyn
DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -aarm64 -B -Pnocheck -us -uc
mkdir /build/out
cp /build/eskerwyn_*_arm64.deb /build/eskerwyn-dbgsym_*_arm64.deb \
  /build/eskerwyn_*_arm64.buildinfo /build/eskerwyn_*_arm64.changes /build/out/
# The static program: hardened as the package is, its C library the
# multiarch libc6-dev:arm64 rather than the cross tool chain's own.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-architecture -aarm64 -c dpkg-buildflags --get "$1" 2>/dev/null; }
libc="-B/usr/lib/aarch64-linux-gnu/ -L/usr/lib/aarch64-linux-gnu"
CXXFLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS) -ffile-prefix-map=/build=." \
LDFLAGS="$(flags LDFLAGS) -static-pie $libc" \
  cmake -S /build/eskerwyn -B /build/linux -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_TOOLCHAIN_FILE=/build/eskerwyn/cmake/aarch64-linux-gnu.cmake \
  -DESKERWYN_TESTS=OFF
cmake --build /build/linux -j "$(nproc)"
cp /build/linux/src/eskerwyn /build/linux/doc/eskerwyn.6 /build/out/
sh /build/eskerwyn/tools/linked-glibc.sh aarch64-linux-gnu-g++ $libc \
  >/build/out/glibc
mkdir -p /build/out/sysroot/lib/aarch64-linux-gnu
cp /lib/ld-linux-aarch64.so.1 /build/out/sysroot/lib/
cp /lib/aarch64-linux-gnu/libc.so.6 /build/out/sysroot/lib/aarch64-linux-gnu/
INSIDE

tarball=$(bash "$top/tools/chroot-tarball.sh" apt amd64,arm64 \
  build-essential,crossbuild-essential-arm64,libc6-dev:arm64,debhelper,cmake)
mmdebstrap --quiet --mode=unshare --variant=custom --skip=update \
  --architectures=amd64,arm64 \
  --setup-hook="$(unpack_hook "$tarball")" \
  --customize-hook='mkdir -p "$1/build/eskerwyn"' \
  --customize-hook="tar-in $work/source.tar /build/eskerwyn" \
  --customize-hook="upload $work/inside.sh /build/inside.sh" \
  --customize-hook="chroot \"\$1\" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root TMPDIR=/tmp LC_ALL=C.UTF-8 SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-0} \
    sh /build/inside.sh >\"\$1/build/log\" 2>&1 ||
    { tail -n 40 \"\$1/build/log\" >&2; exit 1; }" \
  --customize-hook="sync-out /build/out $work/out" \
  "$suite" /dev/null - <"$work/sources"
cp -r "$work/out/." "$out/"
