#!/usr/bin/env bash
# Checks what scripts/install-deps.sh decides to install, on made-up machines: dpkg and
# dpkg-query are replaced by fakes answering from a list of installed packages, and --dry-run
# keeps it from changing anything (apt-get and sudo fail if it calls them).
#   check-install-deps.sh INSTALL-DEPS.SH
set -euo pipefail

script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL $*"; status=1; }

mkdir -p "$work/bin"
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
# dpkg-query -W -f='${Status}' PACKAGE: the state listed for PACKAGE in $FAKE_INSTALLED.
package="${!#}"
state="$(awk -v p="$package" '$1 == p {$1 = ""; sub(/^ /, ""); print; exit}' "$FAKE_INSTALLED")"
if [ -z "$state" ]; then echo "dpkg-query: no packages found matching $package" >&2; exit 1; fi
printf '%s' "$state"
FAKE
cat >"$work/bin/dpkg" <<'FAKE'
#!/usr/bin/env bash
[ "$1" = "--print-foreign-architectures" ] && { cat "$FAKE_ARCHITECTURES"; exit 0; }
echo "dpkg $* must not run in a dry run" >&2; exit 99
FAKE
for tool in apt-get sudo; do
  printf '#!/usr/bin/env bash\necho "%s $* must not run in a dry run" >&2; exit 99\n' "$tool" >"$work/bin/$tool"
done
chmod +x "$work/bin/"*

# machine NAME [PACKAGE[=STATE]...]: a fresh machine with only these packages; STATE defaults
# to installed. With "i386", the architecture is added; with "sources", the third-party tree is there.
machine() {
  local dir="$work/$1"; shift
  mkdir -p "$dir"
  : >"$dir/installed"; : >"$dir/architectures"
  for entry in "$@"; do
    case "$entry" in
      i386) echo i386 >"$dir/architectures" ;;
      sources) mkdir -p "$dir/tp/sqlite3" "$dir/tp/pugixml" "$dir/tp/sqlite3-amalgamation"
               touch "$dir/tp/sqlite3-amalgamation/sqlite3.c" "$dir/tp/sqlite3-amalgamation/sqlite3.h" ;;
      *=*) echo "${entry%%=*} ${entry#*=}" >>"$dir/installed" ;;
      *) echo "$entry install ok installed" >>"$dir/installed" ;;
    esac
  done
}

# plan MACHINE ARGS...: the script's dry-run answer on that machine.
plan() {
  local dir="$work/$1"; shift
  PATH="$work/bin:$PATH" FAKE_INSTALLED="$dir/installed" FAKE_ARCHITECTURES="$dir/architectures" \
    KELO_THIRDPARTY_DIR="$dir/tp" bash "$script" --dry-run "$@"
}
to_install() { plan "$@" | sed -n 's/^to install: //p' | tr ' ' '\n' | sort; }

# A fresh machine: the native group is the native toolchain and libraries only.
machine fresh
native="$(to_install fresh native)"
for needed in build-essential cmake ninja-build libgtest-dev libsqlite3-dev libcdio-dev libcurl4-openssl-dev \
              libssl-dev libsndfile1-dev libflac-dev flac dpkg-dev zip python3 bc util-linux man-db groff-base; do
  grep -qx -- "$needed" <<<"$native" || fail "native on a fresh machine does not install $needed"
done
cross="$(grep -E 'wine|mingw|clang|llvm|tcl' <<<"$native" || true)"
[ -z "$cross" ] || fail "native installs what only the Win32 or fuzz builds need: $(echo $cross)"
# (Answers are taken whole before grep reads them: grep -q leaving early would break the pipe.)
answer="$(plan fresh native)"
grep -qx 'add architecture i386: no' <<<"$answer" || fail "native adds the i386 architecture"
grep -qx 'fetch third-party sources: no' <<<"$answer" || fail "native fetches the Win32 build's sources"

# Everything: native plus the cross compiler, Wine, clang, i386 and the sources.
all="$(to_install fresh)"
for needed in g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386 clang-14 libclang-rt-14-dev tcl dpkg-dev; do
  grep -qx -- "$needed" <<<"$all" || fail "everything on a fresh machine does not install $needed"
done
missing_native="$(comm -23 <(echo "$native") <(echo "$all"))"
[ -z "$missing_native" ] || fail "everything leaves out native packages: $(echo $missing_native)"
answer="$(plan fresh)"
for step in 'add architecture i386' 'fetch third-party sources' 'make the SQLite amalgamation'; do
  grep -qx "$step: yes" <<<"$answer" || fail "everything on a fresh machine does not $step"
done
fuzz="$(to_install fresh fuzz)"
[ "$(grep -E 'wine|mingw' <<<"$fuzz" || true)" = "" ] || fail "fuzz installs the Win32 toolchain"
grep -qx clang-14 <<<"$fuzz" || fail "fuzz does not install clang-14"

# A machine with everything: nothing to do. One package removed (its configuration kept) and
# one never installed are the only ones asked for, each in its own group.
machine ready i386 sources $all
answer="$(plan ready)"
grep -qx 'to install: nothing' <<<"$answer" || fail "a ready machine still installs: $(grep '^to install' <<<"$answer")"
if grep -q ': yes$' <<<"$answer"; then fail "a ready machine still has steps to take: $(grep ': yes$' <<<"$answer" | tr '\n' ' ')"; fi
machine partial i386 sources $(grep -vxE 'libflac-dev|wine32:i386' <<<"$all") "libflac-dev=deinstall ok config-files"
[ "$(to_install partial native | tr '\n' ' ')" = "libflac-dev " ] || fail "native on a partial machine installs: $(to_install partial native | tr '\n' ' ')"
[ "$(to_install partial | tr '\n' ' ')" = "libflac-dev wine32:i386 " ] || fail "everything on a partial machine installs: $(to_install partial | tr '\n' ' ')"

# A wrong group is refused before anything is looked at.
if PATH="$work/bin:$PATH" bash "$script" --dry-run windows >/dev/null 2>&1; then fail "an unknown group is accepted"; fi
exit "$status"
