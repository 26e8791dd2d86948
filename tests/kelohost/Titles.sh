#!/usr/bin/env bash
# Titles in Cyrillic and Japanese from a UTF-8 cue sheet keep every letter natively, whatever the
# locale: in the track list, in the track-info properties, in the file names of a rip and in its
# WAV and FLAC tags.
#   Titles.sh KELO-HOST WORK FLAC-READBACK
set -euo pipefail
kelo_host="$1" work="$2" readback="$3"

rm -rf "$work"
mkdir -p "$work"
cd "$work"
# The C locale: the letters must not depend on one.
export LC_ALL=C
head -c $((2 * 2352 * 75)) /dev/urandom >disc.bin
cat >disc.cue <<'CUE'
TITLE "Сторона А"
PERFORMER "Кино"
FILE "disc.bin" BINARY
  TRACK 01 AUDIO
    TITLE "Группа крови"
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "こんにちは世界"
    PERFORMER "歌手"
    INDEX 01 00:01:00
CUE
run() { "$kelo_host" -q --offline --profile profile --image disc.cue "$@"; }
fail() { echo "$*"; exit 1; }
holds() { grep -qF -- "$2" <<<"$1" || fail "missing \"$2\" in: $1"; }

tracks="$(run tracks D)"
echo "$tracks"
holds "$tracks" "D:  Сторона А  by Кино"
holds "$tracks" "Группа крови"
holds "$tracks" "こんにちは世界"
holds "$tracks" "歌手"
grep -qF "?" <<<"$tracks" && fail "a letter became \"?\""

info="$(run info 'D:\AudioCD:02.cda')"
holds "$info" "\"こんにちは世界\""
holds "$info" "\"Сторона А\""
holds "$info" "\"歌手\""

run rip D wav
for name in "wav/01 - Группа крови.wav" "wav/02 - こんにちは世界.wav"; do
  [ -f "$name" ] || fail "$name was not made: $(ls wav)"
done
# The WAV's INFO chunk holds the title as UTF-8.
grep -qF "こんにちは世界" "wav/02 - こんにちは世界.wav" || fail "the WAV's tags lack the title"

run rip D flac --format flac
comments="$("$readback" "flac/02 - こんにちは世界.flac" "wav/02 - こんにちは世界.wav")"
for wanted in "TITLE=こんにちは世界" "ARTIST=歌手" "ALBUM=Сторона А"; do
  grep -qxF "$wanted" <<<"$comments" || fail "missing comment $wanted in: $comments"
done
echo "every letter kept"
