#!/usr/bin/env bash
# Fills dist/ with every download of one version: the source tarball made
# from the committed tree, the .deb, the Windows, Linux and web archives,
# and SHA256SUMS; first the tarball must build and play on its own.
# Usage: tools/release.sh VERSION
set -euo pipefail
version=$1
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
dist=$top/dist
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rm -rf "$dist"
mkdir -p "$dist"
jobs=$(nproc 2>/dev/null || echo 2)
game=full_game_prisoner_freed

# The source, as committed.
name=eskerwyn-$version
git archive --format=tar.gz --prefix="$name/" -o "$dist/$name.tar.gz" HEAD

# It builds from itself alone, without its tests, and plays.
mkdir "$scratch/unpacked"
tar -C "$scratch/unpacked" -xzf "$dist/$name.tar.gz"
src=$scratch/unpacked/$name
cmake -S "$src" -B "$scratch/from-tarball" -DESKERWYN_TESTS=OFF >/dev/null
cmake --build "$scratch/from-tarball" -j "$jobs" >/dev/null
"$scratch/from-tarball/src/eskerwyn" <"$src/tests/transcripts/$game.in" |
  cmp - "$src/tests/transcripts/$game.out"
echo "release: $name.tar.gz builds and plays on its own"

# The Debian package, from the same source.
bash "$src/tools/build-deb.sh" "$dist" >/dev/null

# Windows: the one .exe, with the README and the licence as Windows text.
make -s -C "$src" windows WINDOWS_DIR="$scratch/windows" >/dev/null
mkdir "$scratch/win"
cp "$scratch/windows/src/eskerwyn.exe" "$scratch/win/"
sed 's/$/\r/' README.md >"$scratch/win/README.txt"
sed 's/$/\r/' LICENSE >"$scratch/win/LICENSE.txt"
(cd "$scratch/win" && zip -q -X "$dist/$name-windows-x86_64.zip" \
  eskerwyn.exe README.txt LICENSE.txt)

# Other Linux systems: the C++ runtime linked in, hardened and stripped as
# the package is, so only the C library is needed.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS) -static-libstdc++ -static-libgcc" \
  cmake -S "$src" -B "$scratch/linux" -DCMAKE_BUILD_TYPE=None \
  -DESKERWYN_TESTS=OFF >/dev/null
cmake --build "$scratch/linux" -j "$jobs" >/dev/null
linux=$scratch/$name-linux-x86_64
mkdir "$linux"
cp "$scratch/linux/src/eskerwyn" "$linux/"
strip --remove-section=.comment --remove-section=.note --strip-unneeded \
  "$linux/eskerwyn"
cp doc/eskerwyn.6 README.md LICENSE "$linux/"
"$linux/eskerwyn" <"tests/transcripts/$game.in" |
  cmp - "tests/transcripts/$game.out"
tar -C "$scratch" --owner=0 --group=0 --numeric-owner -cf - "$(basename "$linux")" |
  gzip -9n >"$dist/$name-linux-x86_64.tar.gz"

# The browser build: the site, to open from disk or put on any host.
make -s -C "$top" web WEB_DIR="$scratch/web" >/dev/null
(cd "$scratch/web/site" && zip -q -X -r "$dist/$name-web.zip" .)

(cd "$dist" && sha256sum -- * >SHA256SUMS)
ls -l "$dist"
