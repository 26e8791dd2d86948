#!/usr/bin/env bash
# How long kelo-host takes to start and show the plugin (kelo-host --demo --offline plugin) against
# a program that only loads kelo_cdda and finds its export: prints both times (the mean of RUNS
# runs after a warm-up) and their ratio (the target: at most 2).
#   bench/startup.sh [BUILD-DIR] [RUNS]     (default build/native, 200 runs)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/native}" && pwd)"
runs="${2:-200}"
kelo_host="$build/bin/kelo-host" load="$build/bin/bench_plugin_load"
for program in "$kelo_host" "$load"; do
  [ -x "$program" ] || { echo "no $program: build it first" >&2; exit 1; }
done
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT

mean() {  # mean COMMAND...: seconds per run
  "$@" >/dev/null
  local start end
  start="$(date +%s.%N)"
  for _ in $(seq "$runs"); do "$@" >/dev/null; done
  end="$(date +%s.%N)"
  echo "($end - $start) / $runs" | bc -l
}

load_time="$(mean "$load")"
host_time="$(mean "$kelo_host" --demo --offline --profile "$profile" plugin)"
printf 'load kelo_cdda and find its export  %.2f ms\n' "$(echo "$load_time * 1000" | bc -l)"
printf 'kelo-host --demo --offline plugin   %.2f ms\n' "$(echo "$host_time * 1000" | bc -l)"
printf 'ratio                               %.2f  (target: at most 2)\n' "$(echo "$host_time / $load_time" | bc -l)"
