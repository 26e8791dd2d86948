#!/usr/bin/env bash
# How long kelo-host takes to mount a 10-minute disc image and rip it into a WAV file, against dd
# copying the same .bin with 1 MiB blocks and cat copying it: prints the times (best of RUNS) and
# the ratio to dd, and the same with /dev/null as the output, which parts reading and decoding from
# writing. Then the rip into a FLAC file against the flac command encoding the ripped WAV file at
# the same level (-5), alone and with its --verify, which the rip always does.
#   bench/rip-vs-dd.sh [BUILD-DIR] [RUNS]     (default build/native, 5 runs)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/native}" && pwd)"
runs="${2:-5}"
kelo_host="$build/bin/kelo-host"
[ -x "$kelo_host" ] || { echo "no $kelo_host: build it first" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# Ten minutes of CD audio (176400 bytes a second), not sparse, so both read real blocks.
head -c $((10 * 60 * 176400)) /dev/urandom >disc.bin
printf 'FILE "disc.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n' >disc.cue

seconds() { date +%s.%N; }
best() {  # best COMMAND...: the shortest of $runs runs, in seconds
  local fastest="" start end took
  for _ in $(seq "$runs"); do
    rm -f out.wav copy.bin out.flac ref.flac
    sync
    start="$(seconds)"
    "$@" >/dev/null
    end="$(seconds)"
    took="$(echo "$end - $start" | bc -l)"
    if [ -z "$fastest" ] || [ "$(echo "$took < $fastest" | bc -l)" = 1 ]; then fastest="$took"; fi
  done
  echo "$fastest"
}

dd_time="$(best dd if=disc.bin of=copy.bin bs=1M status=none)"
cat_time="$(best sh -c 'cat disc.bin >copy.bin')"
rip_time="$(best "$kelo_host" -q --offline --profile profile --image disc.cue rip 'D:\AudioCD:01.cda' out.wav)"
size="$(stat -c %s out.wav)"
dd_read="$(best dd if=disc.bin of=/dev/null bs=1M status=none)"
rip_read="$(best "$kelo_host" -q --offline --profile profile --image disc.cue rip 'D:\AudioCD:01.cda' /dev/null)"
[ "$size" -ge $((10 * 60 * 176400 + 44)) ] || { echo "the rip made $size bytes, not the whole track" >&2; exit 1; }
printf 'dd bs=1M    %.3f s\n' "$dd_time"
printf 'cat         %.3f s\n' "$cat_time"
printf 'kelo-host   %.3f s  (includes loading and starting the plugin and mounting the image)\n' "$rip_time"
printf 'ratio       %.2f  (target: at most 1.25)\n' "$(echo "$rip_time / $dd_time" | bc -l)"
printf 'to /dev/null: dd %.3f s, kelo-host %.3f s (reading and decoding alone)\n' "$dd_read" "$rip_read"

command -v flac >/dev/null || { echo "no flac command: the FLAC comparison is left out"; exit 0; }
"$kelo_host" -q --offline --profile profile --image disc.cue rip 'D:\AudioCD:01.cda' track.wav >/dev/null
flac_rip="$(best "$kelo_host" -q --offline --profile profile --image disc.cue rip 'D:\AudioCD:01.cda' out.flac)"
flac_cli="$(best flac -s -5 -f track.wav -o ref.flac)"
flac_verify="$(best flac -s -5 --verify -f track.wav -o ref.flac)"
printf 'kelo-host rip to FLAC   %.3f s  (each frame verified)\n' "$flac_rip"
printf 'flac -5                 %.3f s  ratio %.2f\n' "$flac_cli" "$(echo "$flac_rip / $flac_cli" | bc -l)"
printf 'flac -5 --verify        %.3f s  ratio %.2f\n' "$flac_verify" "$(echo "$flac_rip / $flac_verify" | bc -l)"
