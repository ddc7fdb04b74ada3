#!/usr/bin/env bash
# The C library packages the release links in statically that apt has a
# newer version of (a security update, say): one line each, "PACKAGE
# INSTALLED CANDIDATE"; nothing when all are current.  Exit status 1 when
# any is stale.  Usage: tools/stale-libc.sh
set -euo pipefail
stale=0
for package in libc6-dev libc6-dev-arm64-cross; do
  installed=$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || true)
  [ -n "$installed" ] || continue
  candidate=$(apt-cache policy "$package" | sed -n 's/^  Candidate: //p')
  if [ -n "$candidate" ] && [ "$candidate" != "(none)" ] &&
      dpkg --compare-versions "$candidate" gt "$installed"; then
    echo "$package $installed $candidate"
    stale=1
  fi
done
exit "$stale"
