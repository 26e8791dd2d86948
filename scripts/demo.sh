#!/usr/bin/env bash
# The main job: installs what is missing, builds the native plugin and the command-line player
# (nothing else), then plays the built-in demo drives with no network: lists the drives, names
# the tracks of both discs and rips one track to a WAV file under build/demo/.
#   bash scripts/demo.sh            the demo
#   bash scripts/demo.sh ARGS...    build, then run kelo-host ARGS... instead
# The demo keeps its own profile folder, build/demo/profile: a second run finds drive E's names
# in its CDDB.db and reads no web answer at all. rm -rf build/demo starts afresh.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$root/build/native"
source "$root/scripts/cmake-cache.sh"

# Only what the native build needs: no cross compiler, Wine or clang.
bash "$root/scripts/install-deps.sh" native
mkdir -p "$root/build"
# The native preset of build-and-test.sh, so both share the folder; KELO_FIXTURES_DIR in the
# environment tells the build where the test data are.
(cd "$root" && cmake --preset native ${KELO_FIXTURES_DIR:+"-DKELO_FIXTURES_DIR=$KELO_FIXTURES_DIR"}) >"$dir.demo.log" 2>&1 ||
  { cat "$dir.demo.log"; exit 1; }
cmake --build "$dir" -j "$(nproc)" --target kelo-host >>"$dir.demo.log" 2>&1 ||
  { grep -A 25 '^FAILED:' "$dir.demo.log" || tail -n 60 "$dir.demo.log"; exit 1; }
# The reference data, as the build knows them.
fixtures="$(kelo_cache_value "$dir" KELO_FIXTURES_DIR)"

kelo_host="$dir/bin/kelo-host"
[ "$#" -eq 0 ] || exec "$kelo_host" "$@"

# Paths are shown relative to the checkout.
cd "$root"
demo=build/demo
profile="$demo/profile"
web="$demo/web"
mkdir -p "$web"

# Drive E's disc is one that only the web service knows. The demo answers its two requests from
# local files: the disc answer is a real one kept with the test data beside the checkout; the
# release answer is that disc answer's first release entry (the same release, as the service
# lists it there), since the test data hold no release answer of their own for it.
disc_answer="$fixtures/musicbrainz/discid/clementine_discid_2cd.xml"
: >"$web/answers.txt"
if [ -f "$disc_answer" ]; then
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<metadata xmlns="http://musicbrainz.org/ns/mmd-2.0#">'
    awk '/<release id="97af3cb5-31bf-40b5-ac1a-ce790bc95aae">/ {on = 1} on {print} on && /<\/release>/ {exit}' "$disc_answer"
    echo '</metadata>'
  } >"$web/release-97af3cb5.xml"
  cat >"$web/answers.txt" <<EOF
# The web service's answers for the demo, one "URL FILE" a line (FILE relative to this folder).
https://musicbrainz.org/ws/2/discid/lvcH9_vbw_rJAbXieTOo1CbyNmQ- $(realpath -s --relative-to="$web" "$disc_answer")
https://musicbrainz.org/ws/2/release/97af3cb5-31bf-40b5-ac1a-ce790bc95aae?fmt=xml&inc=recordings+labels+artists release-97af3cb5.xml
EOF
fi

options=(--demo --profile "$profile" --web-answers "$web/answers.txt")
# Shows each command as a user would type it (quoted where the shell needs it), then runs it.
run() {
  local shown="kelo-host --demo" word
  for word in "$@"; do
    case "$word" in *[\\\ ]*) shown+=" '$word'" ;; *) shown+=" $word" ;; esac
  done
  echo
  echo "\$ $shown"
  "$kelo_host" "${options[@]}" "$@"
}

echo "kelo-host: the KELO player's stand-in, playing the kelo_cdda plugin on the built-in demo drives."
echo "No network: web requests are answered from the local files listed in $web/answers.txt."
if [ ! -f "$disc_answer" ]; then
  echo "(The test data are not at $fixtures: drive E stays unnamed. Set KELO_FIXTURES_DIR to them.)"
fi
if [ -f "$profile/CDDB.db" ]; then
  echo "Again: drive E is named from the local cache $profile/CDDB.db, so no web answer is read."
fi
echo "Every command runs with: ${options[*]}"

run drives
run tracks D
run tracks E
wav="$demo/track04.wav"
rm -f "$wav"  # rip keeps a file that is there; the demo makes its own afresh
run rip 'D:\AudioCD:04.cda' "$wav"
echo
echo "The WAV file is at $root/$wav"
echo "More: $kelo_host --help"
