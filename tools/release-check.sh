#!/usr/bin/env bash
# Builds the release twice, from two clones of the last commit at
# different paths, at different times, with a different umask, time zone,
# locale and (as root) host name and user, and holds every file of the
# two to the same sha256; on a difference diffoscope (where installed)
# tells what it is.  Then Debian's own rebuild of the .deb.  The first
# build's files are left in DIST_DIR.  Usage: tools/release-check.sh [DIST_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:-$top/dist}
bash "$top/tools/sign-sums.sh" --check "$dist"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Both builds are of the commit the check started from, whatever is
# committed meanwhile.
commit=$(git -C "$top" rev-parse HEAD)

build() {  # FOLDER UMASK TZ LOCALE [HOST]
  local as=()
  # No hard links: the second clone is handed to the build user, and
  # must not take the source repository's own files with it.
  git clone -q --no-hardlinks "$top" "$1/eskerwyn"
  git -C "$1/eskerwyn" checkout -q "$commit"
  # As root, the second build is a normal user's, under another host name
  # (a UTS namespace of its own); the folders above its clone are opened
  # for it to pass through.
  if [ -n "${5-}" ] && [ "$(id -u)" -eq 0 ]; then
    local user folder=$1
    user=$(bash "$top/tools/as-user.sh" --make)
    chown -R "$user:" "$1"
    while [ "$folder" != "$scratch" ]; do
      folder=$(dirname "$folder")
      chmod 755 "$folder"
    done
    as=(unshare --uts sh -c 'hostname "$0" && exec "$@"' "$5"
      bash "$top/tools/as-user.sh")
  fi
  # A signature is dated: the builds are compared unsigned, and only the
  # one kept is signed.
  "${as[@]}" env TZ="$3" LC_ALL="$4" LANG="$4" ESKERWYN_SIGNING_KEY= \
    sh -c 'umask "$0" && cd "$1/eskerwyn" && bash tools/release.sh "$1/dist"' \
    "$2" "$1" >"$1/log" 2>&1 || { tail -n 30 "$1/log"; exit 1; }
}
# Side by side, the second started later: each keeps its state in its
# own folders and its user's home, and together they take half the time.
build "$scratch/first" 022 UTC C.UTF-8 &
first=$!
sleep 2
mkdir -p "$scratch/second/deeper/path"
build "$scratch/second/deeper/path" 077 Pacific/Kiritimati POSIX \
  eskerwyn-second-build &
second=$!
built=0
wait "$first" || built=1
wait "$second" || built=1
[ "$built" -eq 0 ] || exit 1

# The release's sums file is the same in both builds, and holds each
# file's sum; the build records (.buildinfo, .changes) record each build's
# date and tools, and only what they list is compared, below.
for build in first second/deeper/path; do
  (cd "$scratch/$build/dist" && sha256sum --check --quiet SHA256SUMS &&
    sha256sum --check --quiet SHA256SUMS.records) ||
    { echo "release-check: the sums of $build do not hold"; exit 1; }
done
listed=$(sed 's/^[0-9a-f]*  //' "$scratch/first/dist/SHA256SUMS" | sort)
unlisted=$(cd "$scratch/first/dist" && ls | grep -v -E \
  '\.buildinfo$|\.changes$|^SHA256SUMS' | sort | comm -23 - <(echo "$listed"))
if [ -n "$unlisted" ]; then
  echo "release-check: SHA256SUMS does not list" $unlisted
  exit 1
fi
if ! cmp -s "$scratch/first/dist/SHA256SUMS" \
    "$scratch/second/deeper/path/dist/SHA256SUMS"; then
  echo "release-check: the two builds differ:"
  diff "$scratch/first/dist/SHA256SUMS" \
    "$scratch/second/deeper/path/dist/SHA256SUMS" || true
  if command -v diffoscope >/dev/null; then
    for file in "$scratch"/first/dist/*; do
      other=$scratch/second/deeper/path/dist/$(basename "$file")
      cmp -s "$file" "$other" || diffoscope "$file" "$other" | head -n 60
    done
  fi
  exit 1
fi
# Each .changes lists the files beside it by their sums.
for changes in "$scratch"/first/dist/*.changes; do
  sed -n '/^Checksums-Sha256:/,/^[A-Z]/s/^ \([0-9a-f]\{64\}\) [0-9]* /\1  /p' \
    "$changes" | (cd "$scratch/first/dist" && sha256sum --check --quiet) ||
    { echo "release-check: $(basename "$changes") lists other files"; exit 1; }
done
mkdir -p "$dist"
find "$dist" -mindepth 1 -delete
cp "$scratch"/first/dist/* "$dist/"
bash "$top/tools/sign-sums.sh" "$dist"
# Debian's own rebuild of the .deb, as a normal user without network.
bash "$top/tools/rebuild-check.sh" "$dist"
echo "release-check: SHA256SUMS the same in both builds, its" \
  "$(wc -l <"$dist/SHA256SUMS") files each the same"
