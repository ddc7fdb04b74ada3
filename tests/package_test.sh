#!/usr/bin/env bash
# Builds the source package and the .deb as Debian does
# (dpkg-buildpackage), holds both to lintian (no error, no warning),
# checks what the .deb holds, unpacks it into a scratch root, validates
# its desktop entry and AppStream data, renders its manual page and plays
# a scripted game with the installed binary.
# Usage: package_test.sh SOURCE_DIR TESTS_DIR
set -euo pipefail
top=$1
tests=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# lintian and dpkg-buildpackage leave caches in the temporary folder.
mkdir "$scratch/tmp"
export TMPDIR=$scratch/tmp

bash "$top/tools/build-deb.sh" "$scratch/out" >/dev/null
deb=$(ls "$scratch"/out/eskerwyn_*.deb)
dsc=$(ls "$scratch"/out/eskerwyn_*.dsc)

for package in "$dsc" "$deb"; do
  lint=$(lintian --fail-on error,warning "$package" 2>&1) ||
    { echo "lintian on $(basename "$package"):"; echo "$lint"; exit 1; }
done

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
expected='./usr/games/eskerwyn
./usr/share/applications/com.example.eskerwyn.desktop
./usr/share/doc/eskerwyn/NEWS.gz
./usr/share/doc/eskerwyn/README
./usr/share/doc/eskerwyn/changelog.Debian.gz
./usr/share/doc/eskerwyn/copyright
./usr/share/icons/hicolor/scalable/apps/eskerwyn.svg
./usr/share/lintian/overrides/eskerwyn
./usr/share/man/man6/eskerwyn.6.gz
./usr/share/metainfo/com.example.eskerwyn.metainfo.xml'
if [ "$files" != "$expected" ]; then
  echo "the package holds:"; echo "$files"; exit 1
fi

root=$scratch/root
dpkg -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/com.example.eskerwyn.desktop"
appstreamcli validate --pedantic --no-net \
  "$root/usr/share/metainfo/com.example.eskerwyn.metainfo.xml"
page="$root/usr/share/man/man6/eskerwyn.6.gz"
warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "the manual page renders with warnings:"; echo "$warnings"; exit 1
fi

sh "$top/tools/play-transcripts.sh" "$tests/transcripts" \
  timeout 20 "$root/usr/games/eskerwyn" >/dev/null
echo "package ok: $(basename "$dsc") and $(basename "$deb"), lintian clean"
