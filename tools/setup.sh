#!/usr/bin/env bash
# Brings what `make test` needs: the Debian packages, installed with
# apt-get when it runs as root (else it names them and stops), then the
# page's npm packages from its lockfile.  On a machine that has them all
# it installs nothing and asks no network.
set -euo pipefail
needed=(cmake make g++ libgtest-dev strace dpkg-dev debhelper file man-db
  groff-base lintian g++-mingw-w64-x86-64 wine64 zip
  emscripten chromium firefox-esr)

top=$(cd "$(dirname "$0")/.." && pwd)

# The page's packages, exactly as locked, whenever they are not there yet.
web_modules() {
  local lock=$top/web/package-lock.json
  local installed=$top/web/node_modules/.package-lock.json
  if [ ! -f "$installed" ] || [ "$lock" -nt "$installed" ]; then
    echo "setup: installing the page's npm packages (npm ci)"
    (cd "$top/web" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

missing=()
for package in "${needed[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
# Node.js may come from elsewhere with its own npm; Debian's is the fallback.
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -eq 0 ]; then
  web_modules
  exit 0
fi

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "setup: the tests need these Debian packages: ${missing[*]}" \
    "(install them with: apt-get install ${missing[*]})" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
web_modules
