#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test kelo_cdda, in three groups:
#   native  the native build, its tests and benchmarks, and the demo: toolchain and libraries
#   win32   the 32-bit Windows build: the i686 mingw-w64 cross compiler, Wine (32-bit) and the
#           Debian source packages (SQLite, pugixml) compiled inside that build
#   fuzz    clang 14 and its sanitizer runtimes, for the libFuzzer targets
# Usage: install-deps.sh [--dry-run] [native|win32|fuzz ...]   (default: all three)
# The native group always comes along: the other builds use its tools and libraries too.
# Safe to run again: it only installs what is missing. --dry-run prints what it would do and
# changes nothing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
thirdparty="${KELO_THIRDPARTY_DIR:-$here/.thirdparty}"

native_packages=(
  build-essential cmake ninja-build pkg-config python3 file binutils util-linux zip
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev libpugixml-dev libssl-dev
  libcdio-dev libiso9660-dev libcdio-paranoia-dev libdiscid-dev libcurl4-openssl-dev
  libsndfile1-dev libflac-dev flac dpkg-dev bc man-db groff-base
)
win32_packages=(
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386
  tcl
)
fuzz_packages=(clang-14 libclang-rt-14-dev llvm-14)

dry_run=0
groups=()
for arg in "$@"; do
  case "$arg" in
    --dry-run) dry_run=1 ;;
    native|win32|fuzz) groups+=("$arg") ;;
    *) echo "usage: install-deps.sh [--dry-run] [native|win32|fuzz ...]" >&2; exit 2 ;;
  esac
done
[ "${#groups[@]}" -gt 0 ] || groups=(native win32 fuzz)
wanted() { [[ " ${groups[*]} " == *" $1 "* ]]; }
chosen=(native)
for group in win32 fuzz; do
  if wanted "$group"; then chosen+=("$group"); fi
done

packages=("${native_packages[@]}")
if wanted win32; then packages+=("${win32_packages[@]}"); fi
if wanted fuzz; then packages+=("${fuzz_packages[@]}"); fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done

# Wine's 32-bit half comes from the i386 architecture; the Win32 build compiles SQLite and
# pugixml from Debian's source packages.
need_i386=0
need_sources=0
need_amalgamation=0
if wanted win32; then
  dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1
  [ -d "$thirdparty/sqlite3" ] && [ -d "$thirdparty/pugixml" ] || need_sources=1
  [ -f "$thirdparty/sqlite3-amalgamation/sqlite3.c" ] && [ -f "$thirdparty/sqlite3-amalgamation/sqlite3.h" ] ||
    need_amalgamation=1
fi

if [ "$dry_run" -eq 1 ]; then
  yes_no() { [ "$1" -eq 1 ] && echo yes || echo no; }
  echo "groups: ${chosen[*]}"
  echo "to install: ${missing[*]:-nothing}"
  echo "add architecture i386: $(yes_no "$need_i386")"
  echo "fetch third-party sources: $(yes_no "$need_sources")"
  echo "make the SQLite amalgamation: $(yes_no "$need_amalgamation")"
  exit 0
fi

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

if [ "$need_i386" -eq 1 ]; then as_root dpkg --add-architecture i386; fi

if [ "${#missing[@]}" -gt 0 ] || [ "$need_i386" -eq 1 ] || [ "$need_sources" -eq 1 ]; then
  # Source packages need a deb-src line for the same suites as the binary ones.
  if [ "$need_sources" -eq 1 ] &&
     ! grep -rqsE '^[[:space:]]*deb-src[[:space:]]|^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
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

if ! wanted win32; then
  echo "dependencies ready (${chosen[*]})"
  exit 0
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

echo "dependencies ready (${chosen[*]}; third-party sources in $thirdparty)"
