# What the release's tools make or fetch once and keep (the chroots'
# tarballs, their packages, the glibc source), sourced by them: the
# folder, ESKERWYN_CHROOT_CACHE, by default /var/cache/eskerwyn-chroots
# for root and ~/.cache/eskerwyn-chroots for anyone else, who takes a
# whole copy of root's too; each file kept beside its sum, written last,
# so that a copy cut short is never taken.
if [ "$(id -u)" -eq 0 ]; then
  cache=${ESKERWYN_CHROOT_CACHE:-/var/cache/eskerwyn-chroots}
else
  cache=${ESKERWYN_CHROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/eskerwyn-chroots}
fi

kept_whole() {  # FOLDER NAME: NAME is there, whole by its sum
  [ -f "$1/$2" ] && [ -f "$1/$2.sha256" ] &&
    (cd "$1" && sha256sum --check --quiet --status "$2.sha256")
}

kept_find() {  # NAME: prints the path of a whole copy, this user's or root's
  local folder
  for folder in "$cache" /var/cache/eskerwyn-chroots; do
    if kept_whole "$folder" "$1"; then
      echo "$folder/$1"
      return 0
    fi
  done
  return 1
}

kept_store() {  # FILE NAME: FILE moved into the folder as NAME
  mkdir -p "$cache" && rm -f "$cache/$2.sha256" && mv "$1" "$cache/$2" &&
    (cd "$cache" && sha256sum "$2" >"$2.sha256")
}

# The hook with which mmdebstrap starts from a chroot's TARBALL rather
# than from the archive (with --variant=custom --skip=update): unpacked
# by tar inside the namespace, where it can read it, and without /dev,
# whose device files only root may make; mmdebstrap mounts the host's.
unpack_hook() {  # TARBALL
  echo "tar -C \"\$1\" --exclude='./dev/?*' -xf $1"
}
