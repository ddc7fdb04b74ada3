#!/usr/bin/env bash
# One version: the project's, in CMakeLists.txt.  Everything that shows a
# version shows that one, or is made from it.
# Usage: version_test.sh VERSION BINARY SOURCE_DIR BUILD_DIR
set -euo pipefail
version=$1
binary=$2
top=$3
build=$4
failed=0
expect() {  # WHAT ACTUAL
  if [ "$2" != "$version" ]; then
    echo "$1 says '$2', the project $version"
    failed=1
  fi
}
expect "eskerwyn --version" "$("$binary" --version | sed -n 's/^eskerwyn //p')"
# The Debian revision aside; the release's source tarball leaves debian/
# to the Debian source package.
[ ! -d "$top/debian" ] || expect "debian/changelog" \
  "$(sed -n '1s/^eskerwyn (\([^)-]*\)-[0-9]*).*/\1/p' "$top/debian/changelog")"
# NEWS opens with this release, dated as its Debian changelog entry.
expect "NEWS" "$(sed -n 's/^\([0-9][0-9.]*\) (.*)$/\1/p' "$top/NEWS" | head -n 1)"
news_date=$(sed -n 's/^[0-9][0-9.]* (\(.*\))$/\1/p' "$top/NEWS" | head -n 1)
changelog_date=$news_date
[ ! -d "$top/debian" ] || changelog_date=$(date -u -d "$(sed -n \
  's/^ -- .*>  //p' "$top/debian/changelog" | head -n 1)" +%Y-%m-%d)
if [ "$news_date" != "$changelog_date" ]; then
  echo "NEWS dates $version $news_date, debian/changelog $changelog_date"
  failed=1
fi
expect "the manual page" \
  "$(sed -n '1s/.*"eskerwyn \([^"]*\)".*/\1/p' "$build/doc/eskerwyn.6")"
# The rest is made from the project's version when it is built.
for file in src/eskerwyn.manifest.in src/eskerwyn.rc.in doc/eskerwyn.6.in \
  data/com.example.eskerwyn.metainfo.xml.in; do
  grep -q '@PROJECT_VERSION@' "$top/$file" ||
    { echo "$file does not take the project's version"; failed=1; }
done
grep -q '@VERSION@' "$top/web/site/index.html" ||
  { echo "the page's footer does not take the version"; failed=1; }
if grep -q '"version"' "$top/web/package.json"; then
  echo "web/package.json has a version of its own"
  failed=1
fi
exit "$failed"
