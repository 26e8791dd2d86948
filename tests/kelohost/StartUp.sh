#!/usr/bin/env bash
# The web transport (libcurl and the libraries behind it) is loaded only when a web request is
# made: not by "plugin" or by naming a disc from its CD-Text, but by a lookup on the web.
#   StartUp.sh KELO-HOST WORK
set -euo pipefail
kelo_host="$1" work="$2"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
loads() {  # loads COMMAND...: the shared objects the dynamic linker opens for it
  LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -o 'file=[^ ]*' | sort -u || true
}
host=("$kelo_host" -q --demo --profile profile)
for command in "--offline plugin" "plugin" "tracks D"; do
  # shellcheck disable=SC2086
  opened="$(loads "${host[@]}" $command)"
  grep -q 'kelo_cdda.so' <<<"$opened" || { echo "FAIL: $command did not load the plugin: $opened"; exit 1; }
  if grep -q 'libcurl\|kelo_host_web' <<<"$opened"; then echo "FAIL: $command loaded the web transport"; exit 1; fi
done
# Drive E is known to the web service only: its lookup (to a port where nothing listens) loads it.
opened="$(loads "${host[@]}" --web-origin http://127.0.0.1:9 tracks E)"
grep -q 'kelo_host_web' <<<"$opened" && grep -q 'libcurl' <<<"$opened" ||
  { echo "FAIL: a web lookup did not load the web transport: $opened"; exit 1; }
echo "the web transport is loaded on the first web request only"
