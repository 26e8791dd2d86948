#!/usr/bin/env bash
# Two rips of two discs whose tracks have the same names, into one folder at once, many times:
# each track file holds the audio of the one rip that reported it ripped, the other rip says it
# lost that track (or, coming to it finished, that it kept it), and nothing else is left behind. First, a .part that a running rip holds is
# neither removed nor taken over.
#   RaceForNames.sh KELO-HOST WORK [ROUNDS]
set -euo pipefail
kelo_host="$1" work="$2" rounds="${3:-60}"

rm -rf "$work"
mkdir -p "$work"
cd "$work"
seconds=20
bytes=$((seconds * 176400))
# Two discs of two tracks without CD-Text (so both are named "NN - AudioTrack N.wav"), each
# track's audio one letter repeated: disc A's a and b, disc B's x and y.
for disc in A B; do
  letters=ab
  [ "$disc" = B ] && letters=xy
  : >"$disc.bin"
  for letter in $(fold -w1 <<<"$letters"); do
    head -c "$bytes" /dev/zero | tr '\0' "$letter" >"$disc.$letter"
    cat "$disc.$letter" >>"$disc.bin"
  done
  printf 'FILE "%s.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 %02d:%02d:00\n' \
    "$disc" $((seconds / 60)) $((seconds % 60)) >"$disc.cue"
done
rip() { "$kelo_host" --offline --profile "profile$1" --image "$1.cue" rip D disc; }
fail() { echo "round $round: $*"; exit 1; }

# A running rip's .part: held under its lock (as flock(1) holds it), it stays, and the rip of
# that track fails saying why.
round=held
mkdir disc
printf 'being written' >"disc/01 - AudioTrack 1.wav.part"
flock "disc/01 - AudioTrack 1.wav.part" sleep 30 &
holder=$!
sleep 0.2
status=0
rip A >out 2>err || status=$?
kill "$holder"
wait "$holder" 2>/dev/null || true
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
grep -q "^kelo-host: track 1: another rip is writing disc/01 - AudioTrack 1.wav (it holds 01 - AudioTrack 1.wav.part)$" err ||
  fail "no word of the other rip: $(cat err)"
[ "$(cat "disc/01 - AudioTrack 1.wav.part")" = "being written" ] || fail "the held .part was touched"
[ ! -e "disc/01 - AudioTrack 1.wav" ] || fail "track 1 was ripped over a held .part"
cmp -s <(tail -c +45 "disc/02 - AudioTrack 2.wav" | head -c "$bytes") A.b || fail "track 2 is not disc A's"

# The race.
lost=0
for round in $(seq "$rounds"); do
  rm -rf disc
  status_a=0 status_b=0
  rip A >A.out 2>A.err &
  first=$!
  rip B >B.out 2>B.err &
  second=$!
  wait "$first" || status_a=$?
  wait "$second" || status_b=$?
  for track in 1 2; do
    file="disc/0$track - AudioTrack $track.wav"
    winners=""
    grep -q "^$file: $bytes bytes of audio" A.out && winners+=A
    grep -q "^$file: $bytes bytes of audio" B.out && winners+=B
    [ ${#winners} -eq 1 ] || fail "track $track reported ripped by '${winners}' (A: $status_a, B: $status_b)"
    loser=A
    [ "$winners" = A ] && loser=B
    letter=$(cut -c"$track" <<<"ab")
    [ "$winners" = B ] && letter=$(cut -c"$track" <<<"xy")
    cmp -s <(tail -c +45 "$file" | head -c "$bytes") "$winners.$letter" || fail "track $track does not hold the audio of $winners"
    # The loser was told: another rip wrote the file or held its .part, or the file was there.
    grep -Eq "^kelo-host: track $track: ($file is already there|another rip is writing $file)" "$loser.err" ||
      grep -q "^$file: kept, it is already there" "$loser.out" ||
      fail "$loser was not told it lost track $track: $(cat "$loser.out" "$loser.err")"
    grep -q "track $track: another rip is writing" "$loser.err" && lost=$((lost + 1))
  done
  # A rip fails when it lost a track while writing it, or the race for its rip.log or disc.cue.
  for disc in A B; do
    status=$status_a
    [ "$disc" = B ] && status=$status_b
    expected=0
    grep -q "^kelo-host: track" "$disc.err" && expected=1
    grep -Eq "^kelo-host: (disc/(rip\.log|disc\.cue) is already there|another rip is writing disc/(rip\.log|disc\.cue))" \
      "$disc.err" && expected=1
    [ "$status" -eq "$expected" ] || fail "$disc exited with $status: $(cat "$disc.err")"
  done
  leftovers="$(find disc -name '*.part' -o -name '.kelo-host-*')"
  [ -z "$leftovers" ] || fail "left behind: $leftovers"
done
echo "$rounds rounds: every track holds its reported rip's audio; $lost times a rip met the other's .part while it was written"
