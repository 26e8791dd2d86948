#!/usr/bin/env bash
# Standard output as scripts use it: a reader that goes away ends the program quietly with the
# status a pipeline expects (141, as SIGPIPE ends it), leaving no .part behind; a full device
# (/dev/full) is reported by every command with exit status 1.
#   ClosedOutput.sh KELO-HOST WORK
set -uo pipefail
kelo_host="$1" work="$2"

rm -rf "$work"
mkdir -p "$work"
cd "$work"
demo=(--demo --offline --profile profile)
"$kelo_host" "${demo[@]}" tracks D >/dev/null  # the cache made, so that later runs only read
failed=0
check() {  # NAME EXPECTED-STATUS STATUS STDERR-FILE [STDERR-REGEX]
  if [ "$3" -ne "$2" ]; then
    echo "$1: exit status $3, expected $2"; failed=1
  elif [ -n "${5:-}" ] && ! grep -Eq "$5" "$4"; then
    echo "$1: standard error does not say $5:"; cat "$4"; failed=1
  elif [ -z "${5:-}" ] && [ -s "$4" ]; then
    echo "$1: standard error is not empty:"; cat "$4"; failed=1
  fi
}

# The pipe closes before the first byte is read.
"$kelo_host" "${demo[@]}" tracks D 2>err | true
check "tracks | true" 141 "${PIPESTATUS[0]}" err
"$kelo_host" "${demo[@]}" rip 'D:\AudioCD:04.cda' - 2>err | head -c 100 >/dev/null
check "rip URI - | head" 141 "${PIPESTATUS[0]}" err
# After the first track's line: the rest of the disc is not ripped, nothing unfinished is left.
"$kelo_host" "${demo[@]}" rip D disc 2>err | (read -r line; echo "$line" >first)
check "rip D DIR | read" 141 "${PIPESTATUS[0]}" err "^ripped 01 - Opening Tone.wav"
[ -z "$(find disc -name '*.part')" ] || { echo "rip D DIR | read: a .part is left"; failed=1; }

if [ -w /dev/full ]; then
  for command in "drives" "tracks D" "info D:\\AudioCD:01.cda" "expand D:\\AudioCD" "menu" "plugin" "cache path" \
                 "cache list" "rip D:\\AudioCD:01.cda -" "--help" "--version"; do
    read -r -a words <<<"$command"
    "$kelo_host" "${demo[@]}" "${words[@]}" >/dev/full 2>err
    check "$command >/dev/full" 1 $? err "^kelo-host: cannot write standard output: No space left on device$"
  done
fi
exit "$failed"
