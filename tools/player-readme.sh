#!/usr/bin/env bash
# The player's README for one system (linux, windows, web, debian): the
# parts of doc/player-readme.txt marked for it, and the parts for all.
# Usage: tools/player-readme.sh SYSTEM VERSION
set -euo pipefail
awk -v target="$1" -v version="$2" '
  BEGIN { keep = 1 }
  $0 == "<!-- all -->" { keep = 1; next }
  $1 == "<!--" && $2 == "only" {
    keep = 0
    for (i = 3; i < NF; i++) {
      if ($i == target) {
        keep = 1
      }
    }
    next
  }
  keep { gsub(/@VERSION@/, version); print }' \
  "$(dirname "$0")/../doc/player-readme.txt"
