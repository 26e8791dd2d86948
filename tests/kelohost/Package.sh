#!/usr/bin/env bash
# The Debian package: made by cpack from the build, unpacked into a scratch root, it runs from
# there (its plugin and libraries found beside it, not in the build), its programs are stripped,
# and it depends on the Debian libraries they link.
#   Package.sh BUILD-DIR WORK VERSION
set -euo pipefail
build="$1" work="$2" version="$3"
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
deb="$work/out/kelo-host_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$work/out")"
dpkg-deb -x "$deb" "$work/root"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libstdc++6 libcurl4 libflac12 libsqlite3-0 libcdio19 libdiscid0 libsndfile1; do
  grep -q "\(^\|, \)$library\( \|,\|$\)" <<<"$depends" || fail "Depends lacks $library: $depends"
done

home="$work/root/usr/lib/kelo-host"
for file in kelo-host kelo_cdda.so libbass.so libkelo_cdda_basscd.so kelo_host_web.so; do
  [ -f "$home/$file" ] || fail "the package lacks $file"
  readelf -S "$home/$file" | grep -q '\.symtab' && fail "$file is not stripped"
  readelf -d "$home/$file" | grep -q 'R.*PATH.*\[\$ORIGIN\]' || fail "$file looks for its libraries elsewhere"
done
kelo_host="$work/root/usr/bin/kelo-host"
[ "$("$kelo_host" --version)" = "kelo-host $version" ] || fail "kelo-host --version"
# The plugin it loads is the package's own.
tracks="$(LD_DEBUG=files "$kelo_host" --demo --profile "$work/profile" tracks D 2>"$work/loads.txt")"
grep -q "^D:  KELO Demo Disc  by The Simulators" <<<"$tracks" || fail "tracks D: $tracks"
grep -q "file=$home/kelo_cdda.so" "$work/loads.txt" || fail "the plugin came from elsewhere: $(grep -o 'file=[^ ]*kelo_cdda[^ ]*' "$work/loads.txt")"
echo "the package installs and runs: $(stat -c %s "$deb") bytes"
