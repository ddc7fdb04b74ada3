#!/usr/bin/env bash
# Runs a command inside a chroot made by tools/chroot.sh, with /proc
# mounted for it and an environment of the chroot's own: nothing of the
# host's (its TMPDIR least of all) but SOURCE_DATE_EPOCH where it is set.
# Standard input and output pass through.  Usage: tools/in-chroot.sh ROOT COMMAND...
set -euo pipefail
root=$1
shift
mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  HOME=/root TMPDIR=/tmp LC_ALL=C.UTF-8 \
  ${SOURCE_DATE_EPOCH:+SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH"} "$@"
