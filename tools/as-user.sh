#!/usr/bin/env bash
# Runs a command as a normal user: as root, as the user ESKERWYN_BUILD_USER
# (eskerwyn-build by default, made once with a home and the subordinate
# ids that a user's own chroots need); as anyone else, as themselves.
# The command must be given as paths that user can read.  --make only
# makes the user if need be and prints its name.
# Usage: tools/as-user.sh COMMAND... | tools/as-user.sh --make
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  [ "${1-}" != --make ] || { id -un; exit 0; }
  exec "$@"
fi
user=${ESKERWYN_BUILD_USER:-eskerwyn-build}
if ! id "$user" >/dev/null 2>&1; then
  useradd --create-home --shell /bin/bash "$user"
fi
if ! grep -q "^$user:" /etc/subuid 2>/dev/null; then
  usermod --add-subuids 200000-265535 --add-subgids 200000-265535 "$user"
fi
if [ "${1-}" = --make ]; then
  echo "$user"
  exit 0
fi
# A login's environment, not root's: its own home and temporary folder.
exec runuser -u "$user" -- env -i PATH=/usr/local/bin:/usr/bin:/bin \
  HOME="$(getent passwd "$user" | cut -d: -f6)" LC_ALL=C.UTF-8 \
  ${ESKERWYN_MIRRORS:+ESKERWYN_MIRRORS="$ESKERWYN_MIRRORS"} "$@"
