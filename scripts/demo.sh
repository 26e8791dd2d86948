#!/usr/bin/env bash
# The main job: installs what is missing, builds the native plugin and the command-line
# player, and lets the player load the plugin and show what it registered.
# Usage: demo.sh [kelo-host arguments]   (default: plugin)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$root/build/native"

bash "$root/scripts/install-deps.sh"
mkdir -p "$root/build"
# The same configuration as the native one of build-and-test.sh, so both share the folder.
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELO_BUILD_BENCH=ON >"$dir.demo.log" 2>&1 ||
  { cat "$dir.demo.log"; exit 1; }
cmake --build "$dir" -j "$(nproc)" --target kelo-host kelo_cdda >>"$dir.demo.log" 2>&1 ||
  { grep -A 25 '^FAILED:' "$dir.demo.log" || tail -n 60 "$dir.demo.log"; exit 1; }

# Without arguments: load the plugin and show what it registered.
[ "$#" -gt 0 ] || set -- plugin
exec "$dir/bin/kelo-host" "$@"
