#!/usr/bin/env bash
# An interrupted rip leaves nothing under a final name: kelo-host rips a long disc image, is sent
# SIGNAL as soon as its .part file appears, and must end by that signal with neither the track
# file nor its .part left behind.
#   Interrupt.sh KELO-HOST WORK SIGNAL
set -euo pipefail
kelo_host="$1" work="$2" signal="$3"

rm -rf "$work"
mkdir -p "$work"
cd "$work"
# 40 minutes of silence in one track, sparse on disk: a rip long enough to be caught mid-way.
truncate -s $((40 * 60 * 176400)) long.bin
printf 'FILE "long.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n' >long.cue

"$kelo_host" --offline --profile profile --image long.cue rip D disc &
ripper=$!
part="disc/01 - AudioTrack 1.wav.part"
for _ in $(seq 1000); do
  [ -e "$part" ] && break
  sleep 0.005
done
[ -e "$part" ] || { echo "the rip wrote no $part"; kill "$ripper"; exit 1; }
kill -s "$signal" "$ripper"
status=0
wait "$ripper" || status=$?
expected=$((128 + $(kill -l "$signal")))
[ "$status" -eq "$expected" ] || { echo "exit status $status, expected $expected (ended by $signal)"; exit 1; }
leftovers="$(find disc -type f)"
[ -z "$leftovers" ] || { echo "left behind: $leftovers"; exit 1; }
echo "ended by $signal, nothing left behind"
