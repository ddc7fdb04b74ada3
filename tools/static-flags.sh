# The flags the release's static Linux programs are built with: Debian's,
# with all hardening, linked as a static PIE.  Sourced by tools/release.sh
# and by the benchmark, which measures the game as it ships.
# static_flags WHICH prints CXXFLAGS, CFLAGS (each with CPPFLAGS) or
# LDFLAGS.
static_flags() {  # WHICH
  local get=(env DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get)
  case $1 in
  CXXFLAGS | CFLAGS) echo "$("${get[@]}" "$1") $("${get[@]}" CPPFLAGS)" ;;
  LDFLAGS) echo "$("${get[@]}" LDFLAGS) -static-pie" ;;
  esac
}
