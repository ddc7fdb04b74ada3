#!/usr/bin/env bash
# The game against its floor, from one run each: instructions for a whole
# play-through (valgrind), wall time for 100,000 scripted turns into a
# pipe (median of 7), and peak RSS.  Fails when a ratio misses its target.
# Usage: bench/bench.sh BUILD_DIR (configured with -DESKERWYN_BENCH=ON)
set -euo pipefail
build=$1
top=$(cd "$(dirname "$0")/.." && pwd)
for tool in valgrind; do
  command -v "$tool" >/dev/null ||
    { echo "bench: needs $tool (Debian package $tool)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
game=$build/src/eskerwyn
floor=$build/bench/eskerwyn_floor
measure=$build/bench/eskerwyn_measure
record=$build/bench/eskerwyn_record

full=$top/tests/transcripts/full_game_prisoner_freed.in
turns=$work/turns.in
# Sneak, turn after turn: each turn a menu, its answer and a screen break.
awk 'BEGIN { for (i = 0; i < 100000; i++) print "s" }' >"$turns"

# The floor must write what the game writes, byte for byte.
for input in "$full" "$turns"; do
  name=$(basename "$input" .in)
  "$record" "$work/$name.trace" <"$input"
  "$game" <"$input" >"$work/$name.game"
  "$floor" "$work/$name.trace" >"$work/$name.floor"
  cmp -s "$work/$name.game" "$work/$name.floor" ||
    { echo "bench: the floor does not write what the game writes" >&2; exit 1; }
done

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 \
    >/dev/null | sed -n 's/.*refs: *//p' | tr -d ,
}
game_ir=$(instructions "$game" <"$full")
floor_ir=$(instructions "$floor" "$work/full_game_prisoner_freed.trace" \
  </dev/null)

# Game and floor take turns, so that a machine that speeds up or slows
# down meanwhile does so for both.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
: >"$work/game.times"
: >"$work/floor.times"
for run in 1 2 3 4 5 6 7; do
  "$measure" 1 "$turns" "$game" >>"$work/game.times"
  "$measure" 1 "$turns" "$floor" "$work/turns.trace" >>"$work/floor.times"
done
game_ns=$(cut -d' ' -f1 "$work/game.times" | median)
floor_ns=$(cut -d' ' -f1 "$work/floor.times" | median)
game_rss=$(cut -d' ' -f2 "$work/game.times" | sort -n | tail -n 1)
floor_rss=$(cut -d' ' -f2 "$work/floor.times" | sort -n | tail -n 1)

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
  printf '%-34s game / floor = %sx%s\n' "$1" "$ratio" "$note"
}
report "instructions, whole play-through" "$game_ir" "$floor_ir" 1.5
report "wall time, 100,000 turns" "$game_ns" "$floor_ns" 1.15
report "peak RSS, 100,000 turns" "$game_rss" "$floor_rss" ""
echo "(instructions $game_ir / $floor_ir; median of 7 runs;" \
  "RSS $game_rss kB / $floor_rss kB)"
exit "$failed"
