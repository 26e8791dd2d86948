#!/usr/bin/env bash
# Installs everything a fresh Debian 12 machine lacks to build and test kelo_cdda:
# the native toolchain and libraries, the i686 mingw-w64 cross compiler, Wine (32-bit),
# clang for the fuzz targets, and the Debian source packages built inside the Win32 build.
# Safe to run again: it only installs what is missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
thirdparty="${KELO_THIRDPARTY_DIR:-$here/.thirdparty}"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev python3 file binutils tcl util-linux
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev libpugixml-dev
  libcdio-dev libiso9660-dev libcdio-paranoia-dev libdiscid-dev libcurl4-openssl-dev
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  clang-14 libclang-rt-14-dev llvm-14
  wine wine32:i386
)

missing=()
need_i386=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then need_i386=1; fi
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

need_src=0
[ -d "$thirdparty/sqlite3" ] && [ -d "$thirdparty/pugixml" ] || need_src=1

if [ "$need_i386" -eq 1 ]; then as_root dpkg --add-architecture i386; fi

if [ "${#missing[@]}" -gt 0 ] || [ "$need_i386" -eq 1 ] || [ "$need_src" -eq 1 ]; then
  # Source packages need a deb-src line for the same suites as the binary ones.
  if ! grep -rqsE '^[[:space:]]*deb-src[[:space:]]|^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    as_root tee /etc/apt/sources.list.d/kelo-deb-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  fi
  as_root apt-get update -qq
fi

if [ "${#missing[@]}" -gt 0 ]; then
  echo "installing: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

fetch_source() { # name -> $thirdparty/name (unpacked Debian source tree, patches applied)
  local name="$1"
  [ -d "$thirdparty/$name" ] && return 0
  local work; work="$(mktemp -d)"
  (cd "$work" && apt-get source -qq "$name" >/dev/null)
  local tree; tree="$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n1)"
  mkdir -p "$thirdparty"
  mv "$tree" "$thirdparty/$name"
  rm -rf "$work"
}
fetch_source sqlite3
fetch_source pugixml

# The sqlite3 source package is the full tree; the Win32 build compiles the amalgamation
# (sqlite3.c, sqlite3.h), which its makefile generates with tclsh.
make_sqlite_amalgamation() {
  local out="$thirdparty/sqlite3-amalgamation"
  [ -f "$out/sqlite3.c" ] && [ -f "$out/sqlite3.h" ] && return 0
  local work; work="$(mktemp -d)"
  echo "generating the SQLite amalgamation"
  (cd "$work" && "$thirdparty/sqlite3/configure" >configure.log 2>&1 && make -j"$(nproc)" sqlite3.c >make.log 2>&1) || {
    echo "SQLite amalgamation failed; logs in $work" >&2; return 1; }
  mkdir -p "$out.tmp"
  cp "$work/sqlite3.c" "$work/sqlite3.h" "$out.tmp/"
  rm -rf "$out"; mv "$out.tmp" "$out"
  rm -rf "$work"
}
make_sqlite_amalgamation

echo "dependencies ready (third-party sources in $thirdparty)"
