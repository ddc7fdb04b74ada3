#!/usr/bin/env bash
# The release stops before any work on what would make a wrong one: each
# case one line on standard error, exit status 1, and DIST_DIR left as it
# was.  Run on a clone of the source tree's last commit, so only in a git
# checkout.  Usage: release_guard_test.sh SOURCE_DIR
set -uo pipefail
top=$1
git -C "$top" rev-parse --git-dir >/dev/null 2>&1 ||
  { echo "release_guard_test: $top is no git checkout" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
check() {  # NAME EXPECTED-TEXT [ENV...]: runs the release in $scratch/clone
  local name=$1 expected=$2
  shift 2
  mkdir -p "$scratch/dist"
  echo kept >"$scratch/dist/marker"
  (cd "$scratch/clone" && env "$@" bash tools/release.sh "$scratch/dist") \
    >"$scratch/out" 2>"$scratch/err"
  local status=$?
  if [ "$status" -ne 1 ] || [ "$(wc -l <"$scratch/err")" -ne 1 ] ||
      ! grep -q "^release: .*$expected" "$scratch/err" ||
      [ "$(ls "$scratch/dist")" != marker ]; then
    echo "FAILED: $name (exit status $status):"
    sed 's/^/  /' "$scratch/err"
    failed=1
  else
    echo "ok: $name: $(cat "$scratch/err")"
  fi
}
fresh_clone() {
  rm -rf "$scratch/clone"
  git clone -q "$top" "$scratch/clone"
  git -C "$scratch/clone" config user.email test@example.com
  git -C "$scratch/clone" config user.name test
}
# Each stop names its reason; a C library that apt has a newer version of
# stops it first, whatever else is wrong, and that is a right answer too.
libc='a newer C library'

fresh_clone
touch "$scratch/clone/stray"
check "uncommitted changes" "commit these first: stray\|$libc" PATH="$PATH"

fresh_clone
sed -i '1s/(\([0-9.]*\)-/(9\1-/' "$scratch/clone/debian/changelog"
git -C "$scratch/clone" commit -q -am "another version"
check "a version mismatch" "debian/changelog is at 9\|$libc" PATH="$PATH"

fresh_clone
check "a signing key that is not there" "no secret key\|$libc" \
  ESKERWYN_SIGNING_KEY=nobody@example.com GNUPGHOME="$scratch/gnupg" \
  PATH="$PATH"
[ "$failed" -eq 0 ] && echo "release guards: 3 passed, 0 failed"
exit "$failed"
