#!/usr/bin/env bash
# The game as it ships against its floor: a C program that makes exactly
# the game's writes, from a table, built and linked as the game is (the
# release's static program: dpkg-buildflags with all hardening, static
# PIE).  First the writes are checked: the same count, the same sizes,
# the same bytes.  Then: instructions for a whole play-through and for one
# turn (the difference between two script lengths, so that what both pay
# to load and start drops out; valgrind), over turns that move, look,
# open menus at the chest and the door, sneak and decline to quit; wall
# time for 100,000 such turns into a pipe (the median of pairwise ratios,
# game and floor taking turns on one processor); and peak RSS over a
# play-through, both static.  Prints every figure; fails when a ratio
# misses its target.
# Usage: bench/bench.sh BUILD_DIR [CMAKE_FLAGS...]
set -euo pipefail
build=$1
shift
top=$(cd "$(dirname "$0")/.." && pwd)
for tool in valgrind strace cc dpkg-buildflags; do
  command -v "$tool" >/dev/null ||
    { echo "bench: needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Built as tools/release.sh builds the Linux program.
. "$top/tools/static-flags.sh"
CXXFLAGS="$(static_flags CXXFLAGS)" LDFLAGS="$(static_flags LDFLAGS)" \
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=None -DESKERWYN_TESTS=OFF \
  -DESKERWYN_BENCH=ON "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
floor_cc() {  # OUTPUT SOURCES...
  local out=$1
  shift
  # shellcheck disable=SC2046
  cc $(static_flags CFLAGS) $(static_flags LDFLAGS) \
    -o "$out" "$@"
}

game=$build/src/eskerwyn
measure=$build/bench/eskerwyn_measure
record=$build/bench/eskerwyn_record

cp "$top/tests/transcripts/full_game_prisoner_freed.in" "$work/full.in"
# One round of 20 turns, from (0, 0) back to it: the goblin, the chest's
# menu, the minitaur, the door's menu, the walk back, a sneak and a quit
# declined.  After the first round every room answers the same way.
round='m n m e l m w m n l e p b m e m e l m e m e l e s p b m w m w m w m w
m s m s s q n'
turns_in_round=20
for rounds in 500 1000 5000; do
  for ((i = 0; i < rounds; i++)); do
    printf '%s\n' $round
  done >"$work/rounds$rounds.in"
done

# A floor for each script, from the writes the game's console recorded
# while it played it.
floor_for() {  # NAME
  "$record" "$work/$1.trace" <"$work/$1.in"
  floor_cc "$work/$1.floor" -DTRACE="\"$work/$1.trace\"" \
    -DLENGTHS="\"$work/$1.trace.h\"" "$top/bench/floor.c" \
    "$top/bench/trace.S"
}

# The sizes of the writes to standard output, one a line.
writes() {  # PROGRAM < INPUT
  strace -qq -e trace=write -e signal=none -s 0 -o "$work/strace" "$@" \
    >"$work/written"
  sed -n 's/^write(1, .*, \([0-9]*\)) *= [0-9]*$/\1/p' "$work/strace"
}

for name in full rounds500 rounds1000 rounds5000; do
  floor_for "$name"
  "$game" <"$work/$name.in" >"$work/$name.game"
  "$work/$name.floor" </dev/null >"$work/$name.floor-out"
  cmp -s "$work/$name.game" "$work/$name.floor-out" ||
    { echo "bench: the floor does not write what the game writes ($name)" >&2
      exit 1; }
done
for name in full rounds500; do
  writes "$game" <"$work/$name.in" >"$work/$name.game-writes"
  writes "$work/$name.floor" </dev/null >"$work/$name.floor-writes"
  cmp -s "$work/$name.game-writes" "$work/$name.floor-writes" ||
    { echo "bench: the floor's writes are not the game's ($name)" >&2
      exit 1; }
  echo "writes, $name: $(wc -l <"$work/$name.game-writes") by each," \
    "the same sizes and bytes"
done

instructions() {  # PROGRAM < INPUT
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 \
    >/dev/null | sed -n 's/.*refs: *//p' | tr -d ,
}
game_full=$(instructions "$game" <"$work/full.in")
floor_full=$(instructions "$work/full.floor" </dev/null)
game_500=$(instructions "$game" <"$work/rounds500.in")
game_1000=$(instructions "$game" <"$work/rounds1000.in")
floor_500=$(instructions "$work/rounds500.floor" </dev/null)
floor_1000=$(instructions "$work/rounds1000.floor" </dev/null)
game_turn=$(((game_1000 - game_500) / (500 * turns_in_round)))
floor_turn=$(((floor_1000 - floor_500) / (500 * turns_in_round)))

# The floor reads no input: its script stands for the game's.
read -r wall game_ns floor_ns < <(
  "$measure" 15 "$work/rounds5000.in" "$game" "$work/rounds5000.floor")
# Memory over a whole play-through: the floor holds every byte it writes,
# which for 100,000 turns would be most of its memory.  The largest of
# five runs of each.
peak_of() {  # PROGRAM
  local most=0 kb
  # Pages already in the page cache are mapped around each fault and
  # counted: the whole program is read first, so that it always is.
  cat "$1" >/dev/null
  for _ in 1 2 3 4 5; do
    kb=$("$build/bench/eskerwyn_peak" "$work/full.in" "$1")
    [ "$kb" -le "$most" ] || most=$kb
  done
  echo "$most"
}
game_rss=$(peak_of "$game")
floor_rss=$(peak_of "$work/full.floor")

failed=0
report() {  # what, game, floor, target ratio or nothing
  local ratio note=""
  ratio=$(awk -v g="$2" -v f="$3" 'BEGIN { printf "%.2f", g / f }')
  if [ -n "$4" ]; then
    if awk -v r="$ratio" -v t="$4" 'BEGIN { exit !(r <= t) }'; then
      note=" (target ${4}x: met)"
    else
      note=" (target ${4}x: MISSED)"
      failed=1
    fi
  fi
  printf '%-36s game / floor = %sx%s\n' "$1" "$ratio" "$note"
}
report "instructions, whole play-through" "$game_full" "$floor_full" 2.0
report "instructions, one turn" "$game_turn" "$floor_turn" 8
report "wall time, 100,000 turns" "$wall" 1 1.15
report "peak RSS, play-through" "$game_rss" "$floor_rss" 1.1
echo "(instructions $game_full / $floor_full whole, $game_turn / $floor_turn" \
  "a turn; wall time: median of 15 pairwise ratios, medians" \
  "$((game_ns / 1000000)) / $((floor_ns / 1000000)) ms; peak RSS" \
  "$game_rss / $floor_rss kB)"
exit "$failed"
