#!/usr/bin/env bash
# The game against its floor: a C program that makes exactly the game's
# writes, built with them inside, linked as the game is.  First the
# writes are checked: the same count, the same sizes, the same bytes.
# Then: instructions for a whole play-through and for one turn (the
# difference between two script lengths, so that what both pay to load
# and start drops out; valgrind), wall time for 100,000 scripted turns
# into a pipe (the median of pairwise ratios, game and floor taking turns
# on one processor), and peak RSS over a play-through against the floor
# linked static.
# Fails when a ratio misses its target.
# Usage: bench/bench.sh BUILD_DIR (configured with -DESKERWYN_BENCH=ON)
set -euo pipefail
build=$1
top=$(cd "$(dirname "$0")/.." && pwd)
for tool in valgrind strace cc; do
  command -v "$tool" >/dev/null ||
    { echo "bench: needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
game=$build/src/eskerwyn
measure=$build/bench/eskerwyn_measure
record=$build/bench/eskerwyn_record

cp "$top/tests/transcripts/full_game_prisoner_freed.in" "$work/full.in"
# Sneak, turn after turn: each turn a menu, its answer and a screen break.
for turns in 1000 2000 100000; do
  awk -v n="$turns" 'BEGIN { for (i = 0; i < n; i++) print "s" }' \
    >"$work/turns$turns.in"
done

# A floor for each script, from the writes the game's console recorded
# while it played it; dynamic as the game is, and static.
floor_for() {  # NAME
  "$record" "$work/$1.trace" <"$work/$1.in"
  cc -O2 -Wl,--as-needed -DTRACE="\"$work/$1.trace\"" \
    -o "$work/$1.floor" "$top/bench/floor.c" "$top/bench/trace.S"
  cc -O2 -static -DTRACE="\"$work/$1.trace\"" \
    -o "$work/$1.static-floor" "$top/bench/floor.c" "$top/bench/trace.S"
}

# The sizes of the writes to standard output, one a line.
writes() {  # PROGRAM < INPUT
  strace -qq -e trace=write -e signal=none -s 0 -o "$work/strace" "$@" \
    >"$work/written"
  sed -n 's/^write(1, .*, \([0-9]*\)) *= [0-9]*$/\1/p' "$work/strace"
}

for name in full turns1000 turns2000 turns100000; do
  floor_for "$name"
  "$game" <"$work/$name.in" >"$work/$name.game"
  "$work/$name.floor" </dev/null >"$work/$name.floor-out"
  cmp -s "$work/$name.game" "$work/$name.floor-out" ||
    { echo "bench: the floor does not write what the game writes ($name)" >&2
      exit 1; }
done
for name in full turns1000; do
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
game_1000=$(instructions "$game" <"$work/turns1000.in")
game_2000=$(instructions "$game" <"$work/turns2000.in")
floor_1000=$(instructions "$work/turns1000.floor" </dev/null)
floor_2000=$(instructions "$work/turns2000.floor" </dev/null)
game_turn=$(((game_2000 - game_1000) / 1000))
floor_turn=$(((floor_2000 - floor_1000) / 1000))

# The floor reads no input: its script stands for the game's.
read -r wall game_ns floor_ns _ _ < <(
  "$measure" 15 "$work/turns100000.in" "$game" "$work/turns100000.floor")
# Memory over a whole play-through: the floor holds every byte it writes,
# which for 100,000 turns would be most of its memory.
read -r _ _ _ game_rss dynamic_rss < <(
  "$measure" 5 "$work/full.in" "$game" "$work/full.floor")
read -r _ _ _ _ static_rss < <(
  "$measure" 5 "$work/full.in" "$game" "$work/full.static-floor")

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
report "instructions, whole play-through" "$game_full" "$floor_full" 1.5
report "instructions, one turn" "$game_turn" "$floor_turn" 6
report "wall time, 100,000 turns" "$wall" 1 1.15
report "peak RSS, play-through, static floor" "$game_rss" "$static_rss" ""
echo "(instructions $game_full / $floor_full whole, $game_turn / $floor_turn" \
  "a turn; wall time: median of 15 pairwise ratios, medians" \
  "$((game_ns / 1000000)) / $((floor_ns / 1000000)) ms; RSS $game_rss kB /" \
  "$static_rss kB static, $dynamic_rss kB dynamic)"
exit "$failed"
