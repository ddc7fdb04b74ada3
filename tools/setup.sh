#!/usr/bin/env bash
# Brings what one kind of test needs, and nothing more: the Debian
# packages, installed with apt-get when it runs as root (else it names
# them in one line and stops), and for the page its npm packages from the
# lockfile.  On a machine that has them all it installs nothing and asks
# no network.  Usage: tools/setup.sh KIND...
#   play     building the game to play it
#   check    the suite of one build (the package test included)
#   windows  the Windows build and its transcripts under wine
#   web      the browser build
#   web-node the page's tests that need no browser (and its npm packages)
#   web-test the page's tests in the browsers
#   fuzz     the libFuzzer target
#   bench    make bench
#   release  every file in dist/
#   all      every kind above
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

packages_for() {
  case $1 in
  play) echo cmake make g++ ;;
  check) echo cmake make g++ libgtest-dev strace build-essential dpkg-dev \
    debhelper file man-db groff-base lintian desktop-file-utils appstream ;;
  windows) echo cmake make g++-mingw-w64-x86-64 wine64 nodejs ;;
  web) echo cmake make emscripten nodejs node-terser node-clean-css ;;
  web-node) echo $(packages_for web) ;;
  web-test) echo $(packages_for web) chromium firefox-esr webkit2gtk-driver \
    xvfb openbox orca speech-dispatcher at-spi2-core dbus xdotool procps ;;
  fuzz) echo cmake make clang libclang-rt-dev ;;
  bench) echo cmake make g++ gcc valgrind strace dpkg-dev ;;
  release) echo zip autopkgtest crossbuild-essential-arm64 qemu-user mmdebstrap gpg uidmap \
    $(packages_for check) $(packages_for windows) \
    $(packages_for web) ;;
  all) for kind in check windows web-test fuzz bench release; do
      packages_for $kind
    done ;;
  esac
}

for kind in "$@"; do
  case $kind in
  play | check | windows | web | web-node | web-test | fuzz | bench | release | all) ;;
  *) echo "setup: unknown kind '$kind'" >&2; exit 2 ;;
  esac
done

wants_web=false
wanted=()
for kind in "$@"; do
  case $kind in web-node | web-test | all) wants_web=true ;; esac
  read -r -a list <<<"$(packages_for "$kind" | tr '\n' ' ')"
  wanted+=("${list[@]}")
done
# Node.js may come from elsewhere with its own npm; Debian's is the fallback.
if $wants_web && ! command -v npm >/dev/null; then
  wanted+=(npm)
fi

missing=()
for package in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
    echo "setup: missing ${missing[*]} (as root: apt-get install" \
      "${missing[*]})" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # Wait for the package lock, as while automatic updates run, rather
  # than fail at once.
  apt=(apt-get -o DPkg::Lock::Timeout=600 -o Acquire::Retries=3)
  echo "setup: ${#missing[@]} missing: ${missing[*]}"
  # Each step that fails says which it was, and where to look.
  failed() {  # STEP
    echo "setup: $1 failed; see \"When something fails\" in README.md" >&2
    exit 1
  }
  echo "setup: reading the package lists (apt-get update)"
  "${apt[@]}" update -qq || failed "reading the package lists (apt-get update)"
  # What comes with them, and how much: one line before the long wait.
  summary=$("${apt[@]}" install -s -y --no-install-recommends \
    "${missing[@]}" | grep -c '^Inst ' || true)
  size=$({ "${apt[@]}" install --assume-no --no-install-recommends \
    "${missing[@]}" 2>/dev/null || true; } |
    sed -n 's/^Need to get \([^ ]* [^ ]*\).*/\1/p')
  echo "setup: installing $summary packages${size:+ ($size to download)}"
  # A line every fifty packages unpacked and set up, and at the end.
  "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}" |
    awk -v total="$summary" '
      /^Unpacking / && ++unpacked % 50 == 0 {
        print "setup: unpacked " unpacked " of " total; fflush() }
      /^Setting up / && ++done % 50 == 0 {
        print "setup: set up " done " of " total; fflush() }
      END { print "setup: " done + 0 " packages set up" }' ||
    failed "installing the packages (apt-get install)"
fi

# The C libraries the release links into its static programs: up to date
# with the security archive, as the release is made (the release itself
# stops on one that is not).
for kind in "$@"; do
  case $kind in release | all) ;; *) continue ;; esac
  if [ "$(id -u)" -eq 0 ]; then
    apt=(apt-get -o DPkg::Lock::Timeout=600 -o Acquire::Retries=3)
    "${apt[@]}" update -qq
    stale=$(bash "$top/tools/stale-libc.sh" || true)
    if [ -n "$stale" ]; then
      echo "setup: bringing the C library up to date: $stale"
      DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq \
        --only-upgrade $(echo "$stale" | cut -d' ' -f1) >/dev/null
    fi
  fi
  break
done

# The page's packages, exactly as locked, whenever they are not there yet.
if $wants_web; then
  lock=$top/web/package-lock.json
  installed=$top/web/node_modules/.package-lock.json
  if [ ! -f "$installed" ] || [ "$lock" -nt "$installed" ]; then
    echo "setup: installing the page's npm packages (npm ci)"
    # npm's cache goes in a scratch folder, not in the user's home.
    cache=$(mktemp -d)
    trap 'rm -rf "$cache"' EXIT
    (cd "$top/web" && npm ci --no-audit --no-fund --loglevel=error \
      --cache "$cache") || {
      echo "setup: installing the page's npm packages (npm ci in web/)" \
        "failed; see \"When something fails\" in README.md" >&2
      exit 1
    }
  fi
fi
