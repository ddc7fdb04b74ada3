#!/usr/bin/env bash
# The page on a stock Debian 12: in a chroot with Debian's packages only
# (its Node.js 18 and npm, no Node from elsewhere), tools/setup.sh sets up
# what the page's build and its tests without a browser need, both pass,
# and the site and the Windows program built there are the host's, byte
# for byte (the icons are pinned by the node tests there too).
# Needs root and mmdebstrap.  Usage: tools/debian12-web-check.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=$(bash "$top/tools/chroot.sh" bookworm amd64 ca-certificates)
work=$root/check
rm -rf "$work"
mkdir -p "$work/eskerwyn"
trap 'rm -rf "$work"' EXIT
git -C "$top" archive --format=tar HEAD | tar -C "$work/eskerwyn" -xf -
# npm reaches its registry trusting what this machine trusts.
cp /etc/ssl/certs/ca-certificates.crt "$work/trusted.crt"
bash "$top/tools/in-chroot.sh" "$root" /usr/bin/env \
  NODE_EXTRA_CA_CERTS=/check/trusted.crt /bin/sh -c '
  set -e
  cd /check/eskerwyn
  bash tools/setup.sh web-node
  echo "debian12-web-check: node $(node --version), npm $(npm --version)," \
    "$(dpkg-query -W -f="\${Package} \${Version}" nodejs)"
  make --no-print-directory web-node-test >/check/log 2>&1 ||
    { tail -n 40 /check/log; exit 1; }
  tail -n 8 /check/log | sed -n "s/^# \(pass\|fail\) /debian12-web-check: \1 /p"
  # The Windows program draws its icon with Node.js too.
  bash tools/setup.sh windows
  make --no-print-directory windows >/check/windows.log 2>&1 ||
    { tail -n 40 /check/windows.log; exit 1; }
'
# The same commit built here, with this machine's Node.js.
mkdir "$work/host"
git -C "$top" archive --format=tar HEAD | tar -C "$work/host" -xf -
make -C "$work/host" --no-print-directory web windows >"$work/host.log" 2>&1 ||
  { tail -n 40 "$work/host.log"; exit 1; }
if ! diff -r "$work/host/build-web/site" "$work/eskerwyn/build-web/site" \
    >"$work/diff"; then
  echo "debian12-web-check: the site built with $(node --version) differs" \
    "from Debian 12's:" >&2
  head -n 20 "$work/diff" >&2
  exit 1
fi
exe=build-windows/src/eskerwyn.exe
if ! cmp "$work/host/$exe" "$work/eskerwyn/$exe"; then
  echo "debian12-web-check: the .exe built with $(node --version) differs" \
    "from Debian 12's" >&2
  exit 1
fi
echo "debian12-web-check: $(find "$work/host/build-web/site" -type f | wc -l)" \
  "files of the site and the .exe the same as built with $(node --version)"
echo "debian12-web-check: the page builds and its node tests pass on Debian 12"
