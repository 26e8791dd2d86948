#!/usr/bin/env bash
# Builds the libFuzzer targets (clang 14, build/fuzz) and runs each for a given time over its
# committed corpus (fuzz/corpus/<target>) and the reference fixtures, then prints the executions
# per target. Exits non-zero when any target finds a crash, a leak, a timeout or runs out of
# memory; the input is kept in build/fuzz/artifacts/<target>/.
#
# Usage: fuzz.sh [SECONDS] [--fork N] [TARGET...]
#   SECONDS   how long each target runs (default 60)
#   --fork N  run the targets one after another, each with N worker processes (long runs);
#             without it every target runs at the same time in a single process of its own
#   TARGET    cdtext cuesheet uri musicbrainz localdb image (default: all)
# New inputs the fuzzer finds are kept in build/fuzz/corpus/<target>/ and reused by later runs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
source "$root/scripts/cmake-cache.sh"
all_targets=(cdtext cuesheet uri musicbrainz localdb image)

seconds=60
fork=0
targets=()
while [ "$#" -gt 0 ]; do
  case "$1" in
    --fork) fork="$2"; shift 2 ;;
    [0-9]*) seconds="$1"; shift ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ "${#targets[@]}" -gt 0 ] || targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  case " ${all_targets[*]} " in *" $target "*) ;; *) echo "unknown target: $target (${all_targets[*]})" >&2; exit 2 ;; esac
done

# The fuzz preset builds every library the targets link with coverage and the sanitizers, so
# libFuzzer steers by the parsers' own branches; the targets add -fsanitize=fuzzer themselves.
echo "=== fuzz: configure and build ($build)"
mkdir -p "$build"
if ! (cd "$root" && cmake --preset fuzz >"$build.log" 2>&1 &&
      cmake --build --preset fuzz -j "$(nproc)" >>"$build.log" 2>&1); then
  grep -A 25 -E '^FAILED:|CMake Error' "$build.log" | head -n 100 || tail -n 60 "$build.log"
  echo "*** fuzz build failed"
  exit 1
fi
# The reference data, as the build knows them.
fixtures="$(kelo_cache_value "$build" KELO_FIXTURES_DIR)"

# The MusicBrainz target reads one input as two answers (disc, NUL, release): every disc answer
# of the fixtures is paired with every release answer.
make_answer_pairs() {
  local out="$build/seeds/musicbrainz" disc release
  rm -rf "$out"; mkdir -p "$out"
  for disc in "$fixtures"/musicbrainz/discid/*.xml; do
    for release in "$fixtures"/musicbrainz/release/*.xml; do
      { cat "$disc"; printf '\0'; cat "$release"; } >"$out/$(basename "$disc" .xml)+$(basename "$release" .xml)"
    done
  done
}

# The image target reads a kind byte, the image and the files beside it (fuzz/KELO.Fuzz.Targets.h):
# the fixtures' sheets and tables become images of their kind, their CD-Text packs the file a
# sheet names.
make_image_seeds() {
  local out="$build/seeds/image" file separator='\0\0FILE\0\0'
  rm -rf "$out"; mkdir -p "$out"
  for file in "$fixtures"/cue/*/*.cue; do
    [ -f "$file" ] && { printf c; cat "$file"; } >"$out/cue-$(basename "$file")"
  done
  for file in "$fixtures"/cdtext/toc/*.toc; do
    [ -f "$file" ] && { printf t; cat "$file"; } >"$out/toc-$(basename "$file")"
  done
  for file in "$fixtures"/cdtext/raw/*; do
    [ -f "$file" ] || continue
    { printf 'cCDTEXTFILE "disc.cdt"\nFILE "audio.bin" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n'
      printf "$separator"; head -c 9408 /dev/zero; printf "$separator$separator$separator"; cat "$file"
    } >"$out/cdtext-$(basename "$file")"
  done
}

# seed_folders TARGET: the fixture folders (and generated seeds) beside the committed corpus.
seed_folders() {
  case "$1" in
    cdtext) echo "$fixtures/cdtext/raw $fixtures/cue" ;;
    cuesheet) echo "$fixtures/cue" ;;
    musicbrainz) echo "$fixtures/musicbrainz $build/seeds/musicbrainz" ;;
    image) echo "$build/seeds/image" ;;
    *) echo "" ;;
  esac
}

# Longest input per target: room for the largest fixture of its kind, small enough to stay fast.
max_len() {
  case "$1" in
    musicbrainz) echo 65536 ;;
    image) echo 16384 ;;
    uri) echo 4096 ;;
    *) echo 8192 ;;
  esac
}

[ -d "$fixtures" ] || echo "note: $fixtures is missing; the targets run on their own corpora only"
[ -d "$fixtures/musicbrainz" ] && make_answer_pairs
[ -d "$fixtures/cue" ] && make_image_seeds

# Leaks end a run like crashes do; UBSan findings stop at once.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# run_target TARGET: one libFuzzer run, its output in build/fuzz/logs/TARGET.log.
run_target() {
  local target="$1" corpus="$build/corpus/$1" artifacts="$build/artifacts/$1" folders=()
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  local folder
  for folder in "$root/fuzz/corpus/$target" $(seed_folders "$target"); do
    [ -d "$folder" ] && folders+=("$folder")
  done
  local mode=()
  [ "$fork" -gt 0 ] && mode=(-fork="$fork")
  (cd "$build" && "$build/bin/fuzz_$target" "${mode[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
     -max_len="$(max_len "$target")" -print_final_stats=1 -artifact_prefix="$artifacts/" \
     "$corpus" "${folders[@]}") >"$build/logs/$target.log" 2>&1
}

# executions TARGET: what the log says was run (the final statistics, or in fork mode the
# last progress line, which counts every worker's executions).
executions() {
  local log="$build/logs/$1.log" count
  count="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  [ -n "$count" ] || count="$(sed -n 's/^#\([0-9][0-9]*\):* .*/\1/p' "$log" | tail -n 1)"
  echo "${count:-0}"
}

echo "=== fuzz: ${targets[*]}, $seconds s each$([ "$fork" -gt 0 ] && echo ", $fork workers")"
declare -A result
if [ "$fork" -gt 0 ]; then
  for target in "${targets[@]}"; do
    rc=0; run_target "$target" || rc=$?; result[$target]=$rc
  done
else
  declare -A pid
  for target in "${targets[@]}"; do run_target "$target" & pid[$target]=$!; done
  for target in "${targets[@]}"; do
    rc=0; wait "${pid[$target]}" || rc=$?; result[$target]=$rc
  done
fi

failed=()
printf '%-12s %14s %10s  %s\n' target executions exec/s result
for target in "${targets[@]}"; do
  count="$(executions "$target")"
  outcome=clean
  if [ "${result[$target]}" -ne 0 ]; then
    outcome="FAILED (exit ${result[$target]}, log build/fuzz/logs/$target.log)"
    failed+=("$target")
  fi
  printf '%-12s %14s %10s  %s\n' "$target" "$count" "$((count / (seconds > 0 ? seconds : 1)))" "$outcome"
done
for target in "${failed[@]}"; do
  echo "--- $target"
  # What broke (a property's message, the sanitizer's report and the top of its stack) and
  # where libFuzzer kept the input.
  grep -E '^[a-z]+: |==ERROR|^SUMMARY|ALARM|out-of-memory|^ +#[0-9] |Test unit written' "$build/logs/$target.log" |
    head -n 30 || true
done
[ "${#failed[@]}" -eq 0 ]
