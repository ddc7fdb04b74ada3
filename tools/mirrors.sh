#!/bin/sh
# The Debian archives apt uses here, the security archive and updates
# included, as one-line sources for mmdebstrap ("deb URI SUITE main"),
# for this system's release or, named, another.  Read from apt each
# time; written nowhere.  Usage: tools/mirrors.sh [SUITE]
main=$(apt-get indextargets --format '$(RELEASE)' 'Created-By: Packages' |
  grep -v -e '-security$' -e '-updates$' | head -n 1)
apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' |
  sort -u | while read -r uri suite; do
    echo "deb $uri ${1:-$main}${suite#"$main"} main"
  done
