#!/usr/bin/env bash
# Checks the released plugin module against the one the test suite loads:
#   check-release-module.sh OBJDUMP OBJCOPY RELEASED LOADED
# RELEASED must be the very file LOADED is (byte for byte), stripped (no symbol table, no debug
# sections), and carry a debug link naming RELEASED.debug beside it, whose checksum matches and
# which holds the debug information.
set -euo pipefail

objdump="$1"; objcopy="$2"; released="$3"; loaded="$4"
name="$(basename "$released")"
debug="$released.debug"
status=0
fail() { echo "FAIL $name: $*"; status=1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmp -s "$released" "$loaded" || fail "differs from $loaded, the module the test suite loads"
echo "$name: $(stat -c %s "$released") bytes, debug information $(stat -c %s "$debug" 2>/dev/null || echo 0) bytes"

"$objdump" -h "$released" >"$work/sections"
debug_sections="$(awk '$2 ~ /^\.debug_/ {print $2}' "$work/sections" | tr '\n' ' ')"
[ -z "$debug_sections" ] || fail "still holds debug sections: $debug_sections"
symbols="$("$objdump" -t "$released" | awk 'f && NF && !/^no symbols$/ {n++} /^SYMBOL TABLE:/ {f = 1} END {print n + 0}')"
[ "$symbols" -eq 0 ] || fail "still holds a symbol table of $symbols entries"

# The debug link: the file's name, NUL-padded to four bytes, then its CRC-32 (little-endian).
"$objcopy" --dump-section .gnu_debuglink="$work/link" "$released" "$work/copy" 2>/dev/null || true
if [ -s "$work/link" ]; then
  linked="$(head -c "$(( $(stat -c %s "$work/link") - 4 ))" "$work/link" | tr -d '\0')"
  [ "$linked" = "$name.debug" ] || fail "debug link names '$linked', expected '$name.debug'"
  if [ -f "$debug" ]; then
    # gzip's trailer holds the same CRC-32 of its input, also little-endian.
    expected_crc="$(gzip -c "$debug" | tail -c 8 | head -c 4 | od -An -tx1 | tr -d ' \n')"
    actual_crc="$(tail -c 4 "$work/link" | od -An -tx1 | tr -d ' \n')"
    [ "$actual_crc" = "$expected_crc" ] || fail "debug link checksum $actual_crc, but $name.debug has $expected_crc"
    "$objdump" -h "$debug" | awk '{print $2}' | grep -qx '.debug_info' || fail "$name.debug holds no .debug_info"
  else
    fail "$name.debug is missing beside it"
  fi
else
  fail "has no debug link (.gnu_debuglink)"
fi
exit "$status"
