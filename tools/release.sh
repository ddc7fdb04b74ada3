#!/usr/bin/env bash
# Fills dist/ with every download of one version, the same bit for bit
# wherever and whenever it is built: the source tarball made from the
# last commit, and everything else made from that tarball alone (the
# .deb, the Windows, Linux and web archives), then SHA256SUMS.
# Usage: tools/release.sh [DIST_DIR]
set -euo pipefail
umask 022
export TZ=UTC LC_ALL=C.UTF-8
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
dist=$(mkdir -p "${1:-$top/dist}" && cd "${1:-$top/dist}" && pwd)
version=$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt)
packaged=$(sed -n '1s/^eskerwyn (\([^)]*\)).*/\1/p' debian/changelog)
if [ "$packaged" != "$version" ]; then
  echo "release: debian/changelog is at $packaged, the project at $version" >&2
  exit 1
fi

# Only what is committed is released.
changed=$(git status --porcelain --untracked-files=normal | cut -c4- |
  tr '\n' ' ')
if [ -n "$changed" ]; then
  echo "release: commit these first: $changed" >&2
  exit 1
fi
# Every date in every file is the last commit's.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
find "$dist" -mindepth 1 -delete
jobs=$(nproc 2>/dev/null || echo 2)
game=full_game_prisoner_freed
name=eskerwyn-$version

# Archives of one folder each: sorted, every file dated the commit, owned
# by nobody in particular, modes from the umask above.
pack_tar() {  # FOLDER OUT.tar.gz
  tar -C "$(dirname "$1")" --sort=name --mtime="@$SOURCE_DATE_EPOCH" \
    --owner=0 --group=0 --numeric-owner --format=gnu -cf - \
    "$(basename "$1")" | gzip -9n >"$2"
}
pack_zip() {  # FOLDER OUT.zip
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$(dirname "$1")" &&
    find "$(basename "$1")" -print | sort | zip -q -X -D -@ "$2")
}
# Text for Windows: CR LF line ends.
crlf() { sed 's/$/\r/' "$@"; }

# The source, as committed.
git archive --format=tar --prefix="$name/" HEAD | gzip -9n >"$dist/$name.tar.gz"
mkdir "$scratch/unpacked"
tar -C "$scratch/unpacked" -xzf "$dist/$name.tar.gz"
src=$scratch/unpacked/$name

# It builds from itself alone, without its tests, and plays.
cmake -S "$src" -B "$scratch/from-tarball" -DESKERWYN_TESTS=OFF >/dev/null
cmake --build "$scratch/from-tarball" -j "$jobs" >/dev/null
"$scratch/from-tarball/src/eskerwyn" <"$src/tests/transcripts/$game.in" |
  cmp - "$src/tests/transcripts/$game.out"
echo "release: $name.tar.gz builds and plays on its own"

# The Debian package, from the same source.
bash "$src/tools/build-deb.sh" "$dist" >/dev/null

player_readme() {  # SYSTEM
  bash "$src/tools/player-readme.sh" "$1" "$version"
}

# Windows: the one .exe, its README and licence as Windows text.
make -s -C "$src" windows WINDOWS_DIR="$scratch/windows" \
  CMAKE_FLAGS="-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$scratch=." >/dev/null
win=$scratch/$name-windows-x86_64
mkdir "$win"
cp "$scratch/windows/src/eskerwyn.exe" "$win/"
player_readme windows | crlf >"$win/README.txt"
crlf "$src/LICENSE" >"$win/LICENSE.txt"
crlf "$src/doc/notices/windows.txt" >"$win/NOTICE.txt"
pack_zip "$win" "$dist/$name-windows-x86_64.zip"

# Other Linux systems: one static program that needs nothing but the
# kernel, hardened as the package is.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$flags -ffile-prefix-map=$scratch=." \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS) -static-pie" \
  cmake -S "$src" -B "$scratch/linux" -DCMAKE_BUILD_TYPE=None \
  -DESKERWYN_TESTS=OFF >/dev/null
cmake --build "$scratch/linux" -j "$jobs" >/dev/null
linux=$scratch/$name-linux-x86_64
mkdir "$linux"
cp "$scratch/linux/src/eskerwyn" "$linux/"
strip --remove-section=.comment --remove-section=.note --strip-unneeded \
  "$linux/eskerwyn"
"$linux/eskerwyn" <"$src/tests/transcripts/$game.in" |
  cmp - "$src/tests/transcripts/$game.out"
if objdump -T "$linux/eskerwyn" 2>/dev/null | grep -q GLIBC_; then
  echo "release: the Linux program asks for a shared C library" >&2
  exit 1
fi
glibc=$(dpkg-query -W -f='${Version}' libc6-dev)
cp "$scratch/linux/doc/eskerwyn.6" "$src/LICENSE" "$linux/"
player_readme linux >"$linux/README"
sed "s/@GLIBC@/$glibc/g; s/@VERSION@/$version/g" \
  "$src/doc/notices/linux.txt" >"$linux/NOTICE"
cp /usr/share/common-licenses/LGPL-2.1 "$linux/LGPL-2.1"
pack_tar "$linux" "$dist/$name-linux-x86_64.tar.gz"

# The browser build: the site, to open from disk or put on any host.
make -s -C "$src" web WEB_DIR="$scratch/web" >/dev/null
site=$scratch/$name-web
mv "$scratch/web/site" "$site"
player_readme web >"$site/README.txt"
cp "$src/LICENSE" "$site/LICENSE.txt"
pack_zip "$site" "$dist/$name-web.zip"

(cd "$dist" && sha256sum -- * >SHA256SUMS)
ls -l "$dist"
