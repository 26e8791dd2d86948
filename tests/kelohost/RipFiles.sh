#!/usr/bin/env bash
# What a disc rip leaves for a music library and for checking it, read back with tools of their
# own (flac, metaflac, Python's wave reader) and with every expected value computed here from the
# image's audio: the format the name says, the tags, folders from --name, FLAC's seek table and
# padding, rip.log with its checksums and disc.cue, which mounts as the same disc.
# And the disc of a set: the demo's drive E, which the web service's answer (ANSWERS) puts on the
# second of two media.
#   RipFiles.sh KELO-HOST WORK ANSWERS
set -euo pipefail
kelo_host="$1" work="$2" answers="$3"

rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
# Sectors 0-39 lie before track 1; track 2 has a pregap of 30 sectors and an ISRC; no track names
# an artist of its own but the second.
python3 - <<'PY'
import random
random.seed(21)
open("disc.bin", "wb").write(bytes(random.getrandbits(8) for _ in range((40 + 330 + 200 + 250) * 2352)))
PY
cat >disc.cue <<'CUE'
TITLE "Gap Disc"
PERFORMER "Gap Band"
FILE "disc.bin" BINARY
  TRACK 01 AUDIO
    TITLE "One"
    INDEX 00 00:00:00
    INDEX 01 00:00:40
  TRACK 02 AUDIO
    TITLE "Two"
    PERFORMER "Guest"
    ISRC GBAYE6900123
    INDEX 00 00:04:40
    INDEX 01 00:04:70
  TRACK 03 AUDIO
    TITLE "Three"
    INDEX 01 00:07:45
CUE
host() { "$kelo_host" -q --offline --profile profile "$@"; }
track1='D:\AudioCD:01.cda'

# ---- The format the name says; --format in any case; a contradiction refused -----------------
host --image disc.cue rip "$track1" x.flac >/dev/null
flac -s -t x.flac || fail "x.flac is no FLAC file"
host --image disc.cue rip "$track1" y.WAV >/dev/null
[ "$(head -c 4 y.WAV)" = RIFF ] || fail "y.WAV is no WAV file"
host --image disc.cue rip "$track1" z.flac --format FLAC >/dev/null
flac -s -t z.flac || fail "--format FLAC into z.flac"
status=0
host --image disc.cue rip "$track1" w.wav --format flac 2>err.txt >/dev/null || status=$?
[ "$status" = 2 ] || fail "--format flac into w.wav: exit $status"
grep -q "^kelo-host: --format flac contradicts the name w.wav" err.txt || fail "message: $(cat err.txt)"
[ ! -e w.wav ] && [ ! -e w.wav.part ] || fail "w.wav was written"

# ---- A whole disc as FLAC, named by folders; the template's own extension not doubled --------
host --image disc.cue rip D flac --name '%A/%N-%n %t.flac' >/dev/null
folder="flac/Gap Disc"
for n in 1 2 3; do
  file="$(ls "$folder"/03-0$n\ *.flac)" || fail "no file for track $n in $folder: $(ls -R flac)"
  flac -s -t "$file" || fail "$file does not decode"
done
[ -z "$(find flac -name '*.flac.flac')" ] || fail "an extension was doubled"
# Parts cleaned each on its own: a "/" in a name stays in its part, ".." goes.
host --image disc.cue rip D parts --name '../%A/%n' >/dev/null
[ -f "parts/Gap Disc/01.wav" ] || fail "../%A/%n: $(find parts)"

# ---- Tags ---------------------------------------------------------------------------------------
ids="$(host --image disc.cue tracks D | sed -n 2p)"
cddb="$(sed -E 's/^ *CDDB ([0-9a-f]{8}).*/\1/' <<<"$ids")"
musicbrainz="$(sed -E 's/.*MusicBrainz ([^ ]+)$/\1/' <<<"$ids")"
tags() { metaflac --export-tags-to=- "$1"; }
one="$(tags "$folder/03-01 One.flac")"
two="$(tags "$folder/03-02 Two.flac")"
for wanted in "ARTIST=Gap Band" "ALBUMARTIST=Gap Band" "TRACKNUMBER=1" "TRACKTOTAL=3" "ALBUM=Gap Disc" \
              "CDDB_DISCID=$cddb" "MUSICBRAINZ_DISCID=$musicbrainz"; do
  grep -qxF "$wanted" <<<"$one" || fail "track 1 lacks $wanted: $one"
done
grep -qxF "ARTIST=Guest" <<<"$two" && grep -qxF "ISRC=GBAYE6900123" <<<"$two" || fail "track 2: $two"
grep -q "^ISRC=" <<<"$one" && fail "track 1 has an ISRC of its own: $one"

# ---- FLAC a library can edit: seek table, padding; a tag changed in place -------------------
listing="$(metaflac --list "$folder/03-01 One.flac")"
grep -q "type: 3 (SEEKTABLE)" <<<"$listing" && grep -q "point 0: sample_number=0" <<<"$listing" || fail "no seek table"
grep -A3 "type: 1 (PADDING)" <<<"$listing" | grep -q "length: 8192" || fail "no padding of 8192 bytes"
size="$(stat -c %s "$folder/03-01 One.flac")"
metaflac --set-tag="COMMENT=edited by a library" "$folder/03-01 One.flac"
[ "$(stat -c %s "$folder/03-01 One.flac")" = "$size" ] || fail "a tag edit rewrote the file"

# ---- WAV: the disc rip, its tags, rip.log and disc.cue ----------------------------------------
host --image disc.cue rip D wav >/dev/null
python3 - "$cddb" "$musicbrainz" <<'PY' || fail "rip.log or the WAV tags"
import re, struct, sys, wave, zlib
cddb, musicbrainz = sys.argv[1:3]

def info(path):
    """The LIST/INFO entries of a RIFF file."""
    data, found, at = open(path, "rb").read(), {}, 12
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if kind == b"LIST" and data[at + 8:at + 12] == b"INFO":
            sub = at + 12
            while sub < at + 8 + size:
                name, length = data[sub:sub + 4].decode(), struct.unpack("<I", data[sub + 4:sub + 8])[0]
                found[name] = data[sub + 8:sub + 8 + length].rstrip(b"\0").decode()
                sub += 8 + length + (length & 1)
        at += 8 + size + (size & 1)
    return found

def accuraterip(audio, first, last):
    """v1 and v2 as published: frame i (from 1) weighs i; the disc's first track leaves out
    frames before 5 * 588, its last one the final 5 * 588."""
    words = struct.unpack("<%dI" % (len(audio) // 4), audio)
    start, end = (5 * 588 if first else 1), (len(words) - 5 * 588 if last else len(words))
    v1 = v2high = 0
    for position in range(start, end + 1):
        product = words[position - 1] * position
        v1 += product & 0xFFFFFFFF
        v2high += product >> 32
    return v1 & 0xFFFFFFFF, (v1 + v2high) & 0xFFFFFFFF

log = open("wav/rip.log", encoding="utf-8").read()
assert re.search(r"^Program +kelo-host \S+, plugin kelo_cdda \S+ \(.*kelo_cdda", log, re.M), log
assert re.search(r"^Drive +D: .*disc\.cue", log, re.M), log
assert "CDDB %s, MusicBrainz %s" % (cddb, musicbrainz) in log, log
disc = open("disc.bin", "rb").read()
starts, lengths, names = [40, 370, 570], [330, 200, 250], ["One", "Two", "Three"]
for index, (start, length, name) in enumerate(zip(starts, lengths, names)):
    path = "wav/%02d - %s.wav" % (index + 1, name)
    with wave.open(path) as reader:
        audio = reader.readframes(reader.getnframes())
    assert audio == disc[start * 2352:(start + length) * 2352], path + ": not the image's audio"
    entry = log.split("Track %02d" % (index + 1))[1].split("\n\n")[0]
    v1, v2 = accuraterip(audio, index == 0, index == 2)
    expected = {"Start": "%02d:%02d:%02d (%d sectors)" % (start // 4500, start // 75 % 60, start % 75, start),
                "Length": "%02d:%02d:%02d (%d sectors)" % (length // 4500, length // 75 % 60, length % 75, length),
                "CRC32": "%08X" % zlib.crc32(audio),
                "AccurateRip": "v1 %08X, v2 %08X" % (v1, v2),
                "Unreadable": "0 sectors"}
    for label, value in expected.items():
        assert re.search(r"^  %s +%s$" % (label, re.escape(value)), entry, re.M), (path, label, value, entry)
    tags = info(path)
    assert tags.get("IART") == ("Guest" if index == 1 else "Gap Band"), (path, tags)
    assert tags.get("INAM") == name and tags.get("ITRK") == str(index + 1), (path, tags)
assert re.search(r"^  ISRC +GBAYE6900123$", log.split("Track 02")[1].split("\n\n")[0], re.M), log
assert re.search(r"^Result +3 of 3 audio tracks ripped, 0 sectors unreadable$", log, re.M), log
PY
# The sheet mounts as the very disc: the same identifiers, the same names and audio.
[ "$(host --image wav/disc.cue tracks D | sed -n 2p)" = "$ids" ] || fail "disc.cue: $(host --image wav/disc.cue tracks D)"
grep -q "PREGAP 00:00:40" wav/disc.cue && grep -q "INDEX 00 00:04:00" wav/disc.cue || fail "disc.cue: $(cat wav/disc.cue)"
host --image wav/disc.cue rip 'D:\AudioCD:02.cda' again.wav >/dev/null
cmp <(tail -c +45 again.wav | head -c $((200 * 2352))) <(tail -c +$((370 * 2352 + 1)) disc.bin | head -c $((200 * 2352))) ||
  fail "track 2 read back from disc.cue differs"

# ---- Which disc of a set, from the web service's answer: in the tags and in %d ---------------
"$kelo_host" -q --demo --profile profile --web-answers "$answers" rip E set --name '%d-%n %t.flac' >/dev/null
set_tags="$(tags "set/2-03 Third.flac")" || fail "no set/2-03 Third.flac: $(ls set)"
grep -qxF "DISCNUMBER=2" <<<"$set_tags" && grep -qxF "DISCTOTAL=2" <<<"$set_tags" || fail "disc of a set: $set_tags"
grep -q "^DISCNUMBER=" <<<"$one" && fail "a disc the names do not place in a set has a DISCNUMBER: $one"
echo "all rip files checked"
