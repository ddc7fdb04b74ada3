#!/usr/bin/env bash
# The release on the oldest Debian the project promises: inside a Debian
# 11 chroot (glibc 2.31, CMake 3.18, g++ 10), the x86-64 Linux program
# plays every transcript, and the source tarball configures, builds and
# plays too.  Needs root and mmdebstrap.  Usage: tools/debian11-check.sh DIST_DIR
set -euo pipefail
dist=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
version=$(sh "$top/tools/version.sh")
root=$(bash "$top/tools/chroot.sh" bullseye amd64 cmake,g++,make)
work=$root/check
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
tar -C "$work" -xzf "$dist/eskerwyn-$version-linux-x86_64.tar.gz"
tar -C "$work" -xzf "$dist/eskerwyn-$version.tar.gz"
bash "$top/tools/in-chroot.sh" "$root" /bin/sh -s "$version" <<'INSIDE'
set -e
cd /check
echo "debian11-check: $(ldd --version | head -n 1), $(cmake --version | head -n 1)"
play="sh eskerwyn-$1/tools/play-transcripts.sh eskerwyn-$1/tests/transcripts"
$play ./eskerwyn-$1-linux-x86_64/eskerwyn
echo "debian11-check: the Linux program plays every transcript"
cmake -S eskerwyn-$1 -B build -DESKERWYN_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
$play build/src/eskerwyn
echo "debian11-check: the source builds there and plays every transcript"
INSIDE
