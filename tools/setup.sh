#!/usr/bin/env bash
# Brings the Debian packages that `make test` needs: installs the missing
# ones with apt-get when it runs as root, else names them and stops.  On a
# machine that has them all it installs nothing and asks no network.
set -euo pipefail
needed=(cmake make g++ libgtest-dev strace dpkg-dev debhelper file man-db
  groff-base lintian g++-mingw-w64-x86-64 wine64 zip)

missing=()
for package in "${needed[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "setup: the tests need these Debian packages: ${missing[*]}" \
    "(install them with: apt-get install ${missing[*]})" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
