#!/usr/bin/env bash
# Signs DIST_DIR/SHA256SUMS and SHA256SUMS.records with the OpenPGP key
# that ESKERWYN_SIGNING_KEY names (detached, ASCII-armoured: each a .asc
# beside it), or says that the release is unsigned when it names none.  --check only checks that the
# key is there to sign with, before any work is done.
# Usage: tools/sign-sums.sh [--check] DIST_DIR
set -euo pipefail
check=false
if [ "${1-}" = --check ]; then
  check=true
  shift
fi
dist=$1
key=${ESKERWYN_SIGNING_KEY:-}
if [ -z "$key" ]; then
  $check || echo "release: unsigned: ESKERWYN_SIGNING_KEY names no key"
  exit 0
fi
if ! gpg --batch --list-secret-keys -- "$key" >/dev/null 2>&1; then
  echo "release: no secret key '$key' (ESKERWYN_SIGNING_KEY) to sign with" >&2
  exit 1
fi
$check && exit 0
for sums in SHA256SUMS SHA256SUMS.records; do
  rm -f "$dist/$sums.asc"
  gpg --batch --yes --quiet --armor --detach-sign --local-user "$key" \
    --output "$dist/$sums.asc" "$dist/$sums"
  echo "release: $sums signed with $key ($sums.asc)"
done
