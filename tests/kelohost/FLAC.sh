#!/usr/bin/env bash
# --format flac: the disc image ripped as WAV and as FLAC; each FLAC file decodes back to exactly
# the WAV file's audio and carries the track's names as Vorbis comments.
#   FLAC.sh KELO-HOST WORK FLAC-READBACK
set -euo pipefail
kelo_host="$1" work="$2" readback="$3"

rm -rf "$work"
mkdir -p "$work"
cd "$work"
# Two tracks of noise-like audio (a ramp of 16-bit values is no challenge for a predictor).
python3 - <<'PY'
import random
random.seed(13)
open("disc.bin", "wb").write(bytes(random.getrandbits(8) for _ in range(3 * 2352 * 75)))
PY
cat >disc.cue <<'CUE'
TITLE "Noise Disc"
PERFORMER "Noise Maker"
FILE "disc.bin" BINARY
  TRACK 01 AUDIO
    TITLE "Noise One"
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "Noise Two"
    PERFORMER "Guest Player"
    INDEX 01 00:01:00
CUE
"$kelo_host" -q --offline --profile profile --image disc.cue rip D wav
"$kelo_host" -q --offline --profile profile --image disc.cue rip D flac --format flac
comments="$("$readback" "flac/02 - Noise Two.flac" "wav/02 - Noise Two.wav")"
"$readback" "flac/01 - Noise One.flac" "wav/01 - Noise One.wav" >/dev/null
echo "$comments"
for wanted in "TITLE=Noise Two" "ARTIST=Guest Player" "ALBUM=Noise Disc" "TRACKNUMBER=2"; do
  grep -qxF "$wanted" <<<"$comments" || { echo "missing comment: $wanted"; exit 1; }
done
# Standard output takes FLAC too (no seeking back: the stream information stays as first written).
"$kelo_host" -q --offline --profile profile --image disc.cue rip "D:\\AudioCD:01.cda" - --format flac | cat >piped.flac
"$readback" piped.flac "wav/01 - Noise One.wav" >/dev/null
