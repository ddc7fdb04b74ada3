#!/bin/sh
# The project's one version, as CMakeLists.txt gives it.
# Usage: tools/version.sh [SOURCE_DIR]
sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' "${1:-$(dirname "$0")/..}/CMakeLists.txt"
