#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, with the Wine prefix inside the build folder.
#   wine-run.sh PREFIX program.exe [args...]   run a program (the CTest emulator)
#   wine-run.sh PREFIX --init                   create the prefix (once, before the tests)
#   wine-run.sh PREFIX --shutdown               stop this prefix's wineserver
# A prefix made by several Wine processes at once is racy, so creation is serialised with a
# lock; the tests' setup fixture makes it before any test starts.
set -euo pipefail

prefix="$1"; shift
export WINEPREFIX="$prefix"
export WINEARCH=win32
export WINEDEBUG=-all
# A new prefix would otherwise try to install the .NET and HTML add-ons.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

start_server() {
  # Started here with its output closed, so no test runner waits on the pipes it would
  # otherwise inherit; a second start while one is running just exits.
  wineserver </dev/null >/dev/null 2>&1 || true
}

init_prefix() {
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/.kelo-ready" ]; then
    rm -rf "$prefix"
    start_server
    wine wineboot --init </dev/null >/dev/null 2>&1
    wineserver -w
    touch "$prefix/.kelo-ready"
  fi
  flock -u 9
  exec 9>&-
}

case "${1:-}" in
  --init) init_prefix ;;
  --shutdown) [ -d "$prefix" ] && wineserver -k 2>/dev/null || true ;;
  "") echo "usage: wine-run.sh PREFIX program [args...] | --init | --shutdown" >&2; exit 2 ;;
  *)
    [ -f "$prefix/.kelo-ready" ] || init_prefix
    start_server
    exec wine "$@"
    ;;
esac
