#!/usr/bin/env bash
# Checks the release zip against the release folder:
#   check-dist-zip.sh CMAKE ZIP DIST FOLDER
# The zip unpacks into one folder, FOLDER, holding exactly DIST's files, byte for byte, and its
# SHA256SUMS covers every other file of it and holds; the SHA256SUMS beside the zip names the zip
# alone and holds too.
set -euo pipefail

cmake="$1"; zip="$(realpath "$2")"; dist="$3"; folder="$4"
status=0
fail() { echo "FAIL $(basename "$zip"): $*"; status=1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$cmake" -E tar xf "$zip") || { fail "cannot be unpacked"; exit 1; }

top="$(cd "$work" && ls -A)"
[ "$top" = "$folder" ] || fail "unpacks into '$(echo $top)', expected the one folder '$folder'"
unpacked="$work/$folder"
[ -d "$unpacked" ] || exit 1

expected="$(cd "$dist" && find . -type f | sort)"
actual="$(cd "$unpacked" && find . -type f | sort)"
echo "$(basename "$zip") holds: $(echo $actual)"
[ "$actual" = "$expected" ] || fail "holds '$(echo $actual)', the release folder '$(echo $expected)'"
for file in $expected; do
  [ ! -f "$unpacked/$file" ] || cmp -s "$dist/$file" "$unpacked/$file" || fail "$file differs from the release folder's"
done

if [ -f "$unpacked/SHA256SUMS" ]; then
  summed="$(awk '{print "./" $2}' "$unpacked/SHA256SUMS" | sort)"
  others="$(grep -vx './SHA256SUMS' <<<"$actual" || true)"
  [ "$summed" = "$others" ] || fail "SHA256SUMS covers '$(echo $summed)', the other files are '$(echo $others)'"
  (cd "$unpacked" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not hold"
else
  fail "holds no SHA256SUMS"
fi
beside="$(dirname "$zip")/SHA256SUMS"
if [ -f "$beside" ]; then
  [ "$(awk '{print $2}' "$beside")" = "$(basename "$zip")" ] || fail "the SHA256SUMS beside it names '$(awk '{print $2}' "$beside")'"
  (cd "$(dirname "$zip")" && sha256sum --quiet -c SHA256SUMS) || fail "the SHA256SUMS beside it does not hold"
else
  fail "has no SHA256SUMS beside it"
fi
exit "$status"
