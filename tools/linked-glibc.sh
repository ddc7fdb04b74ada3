#!/bin/sh
# The Debian package, with its architecture, and the version of the C
# library a compiler links in statically: the one that owns the libc.a it
# finds.  Prints "PACKAGE VERSION".  Usage: tools/linked-glibc.sh COMPILER [FLAG...]
set -e
archive=$(readlink -f "$("$@" -print-file-name=libc.a)")
package=$(dpkg -S "$archive" | head -n 1 | sed 's/: .*//')
echo "$package $(dpkg-query -W -f='${Version}' "$package")"
