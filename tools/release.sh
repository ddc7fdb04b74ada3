#!/usr/bin/env bash
# Fills dist/ with every download of one version, the same bit for bit
# wherever and whenever it is built: the source tarball made from the
# last commit, and everything else made from that tarball alone (the
# .deb, the Windows, Linux and web archives), then SHA256SUMS and the
# build records' SHA256SUMS.records.
# Usage: tools/release.sh [DIST_DIR]
set -euo pipefail
umask 022
export TZ=UTC LC_ALL=C.UTF-8
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
dist=$(mkdir -p "${1:-$top/dist}" && cd "${1:-$top/dist}" && pwd)
version=$(sh tools/version.sh)
packaged=$(sed -n '1s/^eskerwyn (\([^)-]*\)-[0-9]*).*/\1/p' debian/changelog)
if [ "$packaged" != "$version" ]; then
  echo "release: debian/changelog is at $packaged, the project at $version" >&2
  exit 1
fi

# The C library linked into the static programs is the newest there is.
if stale=$(bash tools/stale-libc.sh); then :; else
  echo "release: a newer C library is available ($stale): install it first" \
    "(tools/setup.sh release does, as root)" >&2
  exit 1
fi

# A key named to sign with must be there before any work is done.
bash tools/sign-sums.sh --check "$dist"

# Only what is committed is released.
changed=$(git status --porcelain --untracked-files=normal | cut -c4- |
  tr '\n' ' ')
if [ -n "$changed" ]; then
  echo "release: commit these first: $changed" >&2
  exit 1
fi
# Every date in every file is the release's: its Debian changelog
# entry's, as a buildd's dpkg-buildpackage takes it, so that Debian's own
# rebuild of the package dates it the same.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -STimestamp)
export SOURCE_DATE_EPOCH

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Everything is made in a folder of the release's own and only moved into
# DIST_DIR once all of it is there: a release that stops half-way leaves
# DIST_DIR as it was.
out=$dist
dist=$scratch/dist
mkdir "$dist"
jobs=$(nproc 2>/dev/null || echo 2)
name=eskerwyn-$version

# Archives of one folder each: sorted, every file dated the release,
# owned by nobody in particular, 0644 and 0755 whatever the umask.
pack_tar() {  # FOLDER OUT.tar.gz
  tar -C "$(dirname "$1")" --sort=name --mtime="@$SOURCE_DATE_EPOCH" \
    --owner=0 --group=0 --numeric-owner --mode=u+rwX,go+rX,go-w \
    --format=gnu -cf - \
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
git -c tar.umask=022 archive --format=tar --prefix="$name/" HEAD |
  gzip -9n >"$dist/$name.tar.gz"
mkdir "$scratch/unpacked"
tar -C "$scratch/unpacked" -xzf "$dist/$name.tar.gz"
src=$scratch/unpacked/$name

# It builds from itself alone, without its tests, and plays.
cmake -S "$src" -B "$scratch/from-tarball" -DESKERWYN_TESTS=OFF >/dev/null
cmake --build "$scratch/from-tarball" -j "$jobs" >/dev/null
sh "$src/tools/play-transcripts.sh" "$src/tests/transcripts" \
  "$scratch/from-tarball/src/eskerwyn" >/dev/null ||
  { echo "release: the game built from $name.tar.gz plays wrong" >&2
    exit 1; }
echo "release: $name.tar.gz builds and plays on its own"

# The Debian package, from the same source and the Debian packaging of
# the same commit (the tarball leaves that to the Debian source package).
git -c tar.umask=022 archive --format=tar --prefix=debian/ HEAD:debian |
  tar -C "$src" -xf -
# Its upstream tarball is the release's source tarball, byte for byte.
# The source package is made here, and the .debs from it in a clean
# chroot, as a buildd makes them (tools/buildd.sh), so that nothing of
# this machine is in them; without their tests: the rebuild check
# (tools/rebuild-check.sh) builds them again with them, and must make
# the same .deb.
dsc=$(bash "$src/tools/build-deb.sh" "$scratch/source" \
  --orig "$dist/$name.tar.gz" -S)
DEB_BUILD_OPTIONS=nocheck bash "$src/tools/buildd.sh" "$dsc" "$dist" \
  -Pnocheck >/dev/null

player_readme() {  # SYSTEM
  bash "$src/tools/player-readme.sh" "$1" "$version"
}

# Windows: the one .exe, its README and licence as Windows text.
make -s -C "$src" windows WINDOWS_DIR="$scratch/windows" \
  CMAKE_FLAGS="-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$scratch=. \
  -DCMAKE_EXE_LINKER_FLAGS=-Wl,-Map=$scratch/windows.map" >/dev/null
# Only what its NOTICE names is linked in: the start-up files, libgcc
# and the import libraries of Windows' own DLLs.
linked=$(grep -v '^LOAD ' "$scratch/windows.map" | grep -o '/usr/[^ ()]*' |
  sed 's/.*\///' | sort -u)
unexpected=$(printf '%s\n' "$linked" | grep -v -x -e crt2.o -e crtbegin.o \
  -e crtend.o -e libmingw32.a -e libmingwex.a -e libgcc.a -e libmsvcrt.a \
  -e libkernel32.a || true)
mingwex=$(grep -o 'libmingwex\.a([^)]*)' "$scratch/windows.map" | sort -u |
  grep -v 'mingw_matherr' || true)
# Of the import library of msvcrt.dll, its stubs (libmsvcrt_def*) and the
# five members of mingw-w64's code that the NOTICE names.
msvcrt=$(grep -o 'libmsvcrt\.a([^)]*)' "$scratch/windows.map" | sort -u |
  grep -v -E 'libmsvcrt_def[hst]|-(acrt_iob_func|__p__acmdln|__p__commode|__p__fmode|invalid_parameter_handler)\.o\)' ||
  true)
if [ -n "$unexpected$mingwex$msvcrt" ]; then
  echo "release: the .exe links what its NOTICE does not name:" \
    $unexpected $mingwex $msvcrt >&2
  exit 1
fi
win=$scratch/$name-windows-x86_64
mkdir "$win"
cp "$scratch/windows/src/eskerwyn.exe" "$win/"
x86_64-w64-mingw32-objdump -p "$win/eskerwyn.exe" | grep -q 'Entry: ID: 0x00000e,' ||
  { echo "release: the .exe carries no icon" >&2; exit 1; }
player_readme windows | crlf >"$win/README.txt"
crlf "$src/LICENSE" >"$win/LICENSE.txt"
crlf "$src/NEWS" >"$win/NEWS.txt"
crlf "$src/doc/notices/windows.txt" >"$win/NOTICE.txt"
crlf /usr/share/common-licenses/GPL-3 >"$win/GPL-3.txt"
crlf "$src/doc/notices/GCC-RUNTIME-LIBRARY-EXCEPTION" \
  >"$win/GCC-RUNTIME-LIBRARY-EXCEPTION.txt"
pack_zip "$win" "$dist/$name-windows-x86_64.zip"

# Every transcript, played by a program (and whatever runs it).
play_all() {  # COMMAND...
  sh "$src/tools/play-transcripts.sh" "$src/tests/transcripts" "$@" \
    >"$scratch/played" || {
    cat "$scratch/played" >&2
    echo "release: $* plays wrong" >&2
    exit 1
  }
}

# Everything arm64: built in a fresh chroot (tools/arm64-build.sh, as any
# user), the package's program played under qemu on that chroot's arm64
# C library.
bash "$src/tools/arm64-build.sh" "$src" "$scratch/arm64" >/dev/null
cp "$scratch"/arm64/*.deb "$scratch"/arm64/*.buildinfo \
  "$scratch"/arm64/*.changes "$dist/"
dpkg -x "$dist"/eskerwyn_"${version}"-*_arm64.deb "$scratch/arm64/unpacked"
play_all qemu-aarch64 -L "$scratch/arm64/sysroot" \
  "$scratch/arm64/unpacked/usr/games/eskerwyn"
echo "release: the arm64 package plays every transcript under qemu"

# Other Linux systems: one static program that needs nothing but the
# kernel, hardened as the package is, for x86-64 (built here) and for
# arm64 (built above, against the chroot's libc6-dev:arm64, the same C
# library as the x86-64 one, where the cross tool chain's own would be an
# older one whose source Debian's archive no longer has).
. "$src/tools/static-flags.sh"
build=$scratch/linux-x86_64
CXXFLAGS="$(static_flags CXXFLAGS) -ffile-prefix-map=$scratch=." \
LDFLAGS="$(static_flags LDFLAGS) -Wl,-Map=$scratch/linux.map" \
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=None -DESKERWYN_TESTS=OFF \
  >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
# Only what its NOTICE names is linked in: the C library, the compiler's
# libgcc and libgcc_eh, and the start-up files.
unexpected=$(grep -v '^LOAD ' "$scratch/linux.map" | grep -o '/usr/[^ ()]*' |
  sed 's/.*\///' | sort -u | grep -v -x -e libc.a -e libgcc.a \
  -e libgcc_eh.a -e rcrt1.o -e crti.o -e crtn.o -e crtbeginS.o \
  -e crtendS.o || true)
if [ -n "$unexpected" ]; then
  echo "release: the Linux program links what its NOTICE does not name:" \
    $unexpected >&2
  exit 1
fi
glibc_x86_64=$(sh "$src/tools/linked-glibc.sh" g++)
glibc_aarch64=$(cat "$scratch/arm64/glibc")
if [ "${glibc_x86_64#* }" != "${glibc_aarch64#* }" ]; then
  echo "release: the x86-64 program links glibc ${glibc_x86_64#* }, the" \
    "arm64 one ${glibc_aarch64#* }: bring both up to date" >&2
  exit 1
fi
for machine in x86_64 aarch64; do
  linux=$scratch/$name-linux-$machine
  mkdir "$linux"
  case $machine in
  x86_64) run= strip=strip glibc=$glibc_x86_64
    cp "$build/src/eskerwyn" "$build/doc/eskerwyn.6" "$linux/" ;;
  aarch64) run=qemu-aarch64 strip=aarch64-linux-gnu-strip glibc=$glibc_aarch64
    cp "$scratch/arm64/eskerwyn" "$scratch/arm64/eskerwyn.6" "$linux/" ;;
  esac
  "$strip" --remove-section=.comment --remove-section=.note \
    --strip-unneeded "$linux/eskerwyn"
  play_all $run "$linux/eskerwyn"
  if readelf --version-info "$linux/eskerwyn" | grep -q GLIBC_; then
    echo "release: the $machine program asks for a shared C library" >&2
    exit 1
  fi
  cp "$src/LICENSE" "$src/NEWS" "$linux/"
  player_readme "linux-$machine" >"$linux/README"
  sed "s/@GLIBC@/${glibc#* }/g; s/@GLIBC_PACKAGE@/${glibc% *}/g;
    s/@VERSION@/$version/g" \
    "$src/doc/notices/linux.txt" >"$linux/NOTICE"
  cp /usr/share/common-licenses/LGPL-2.1 /usr/share/common-licenses/GPL-3 \
    "$src/doc/notices/GCC-RUNTIME-LIBRARY-EXCEPTION" "$linux/"
  pack_tar "$linux" "$dist/$name-linux-$machine.tar.gz"
done
echo "release: the Linux programs play every transcript (arm64 under qemu)"
# The C library's source, as its licence (LGPL-2.1, section 6) asks to go
# with a program linked with it: Debian's source of the very version
# linked in, from the archives apt uses, beside the programs.
bash "$src/tools/glibc-source.sh" "${glibc_x86_64#* }" "$dist" >/dev/null

# The browser build: the site, to open from disk or put on any host.
make -s -C "$src" web WEB_DIR="$scratch/web" >/dev/null
site=$scratch/$name-web
mv "$scratch/web/site" "$site"
player_readme web >"$site/README.txt"
cp "$src/LICENSE" "$site/LICENSE.txt"
cp "$src/NEWS" "$site/NEWS.txt"
cp "$src/doc/notices/web.txt" "$site/NOTICE.txt"
cp /usr/share/common-licenses/Apache-2.0 "$site/APACHE-2.0.txt"
pack_zip "$site" "$dist/$name-web.zip"

# The release's files in one sums file that any rebuild gives again; the
# build records (.buildinfo, .changes: this build's date and tools) in
# one of their own.
(cd "$dist" &&
  sha256sum -- $(ls | grep -v -E '\.buildinfo$|\.changes$') >SHA256SUMS &&
  sha256sum -- *.buildinfo *.changes >SHA256SUMS.records)
bash "$top/tools/sign-sums.sh" "$dist"
find "$out" -mindepth 1 -delete
mv "$dist"/* "$out/"
ls -l "$out"
