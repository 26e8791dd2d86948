#!/usr/bin/env bash
# A file-size limit (ulimit -f) fails the write of a track that outgrows it, as any failed write
# does: "File too large", its .part removed, the disc going on with the next track. The program
# is not killed by SIGXFSZ.
#   FileSizeLimit.sh KELO-HOST WORK
set -euo pipefail
kelo_host="$1" work="$2"

rm -rf "$work"
mkdir -p "$work"
cd "$work"
status=0
# 500 KiB: the demo disc's tracks 2 and 5 (2 s) fit, tracks 1 and 4 (3 s, 4 s) do not.
(ulimit -f 500 && exec "$kelo_host" --demo --offline --profile profile rip D disc) >out 2>err || status=$?
cat out err
[ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; exit 1; }
grep -q "^kelo-host: track 1: cannot write disc/01 - Opening Tone.wav: File too large$" err
grep -q "^kelo-host: track 4: cannot write disc/04 - Triangle Café.wav: File too large$" err
grep -q "^kelo-host: 2 tracks failed$" err
grep -q "^2 of 4 tracks of drive D: in disc$" out
# The log of what was ripped stays; no .part does.
[ "$(cd disc && ls -A)" = "$(printf '02 - Second Wave.wav\n05 - Closing Tone.wav\nrip.log')" ] || { echo "left: $(ls -A disc)"; exit 1; }
