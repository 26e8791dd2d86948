#!/usr/bin/env bash
# Checks a native plugin module's dynamic symbols and dependencies:
#   check-elf-module.sh NM READELF FILE --exports NAME... [--needed LIB...] [--runpath PATH]
# --exports: the only symbols the module defines in its dynamic symbol table (the linker's
# own markers _init, _fini, _edata, _end and __bss_start aside);
# --needed: libraries that must be in its NEEDED list; --runpath: its exact RUNPATH.
set -euo pipefail

nm="$1"; readelf="$2"; file="$3"; shift 3
expected_exports=(); needed=(); runpath=""; mode=""
for arg in "$@"; do
  case "$arg" in
    --exports|--needed|--runpath) mode="$arg" ;;
    *) case "$mode" in
         --exports) expected_exports+=("$arg") ;;
         --needed) needed+=("$arg") ;;
         --runpath) runpath="$arg" ;;
       esac ;;
  esac
done

name="$(basename "$file")"
status=0
fail() { echo "FAIL $name: $*"; status=1; }

mapfile -t defined < <("$nm" -D --defined-only "$file" | awk '{print $NF}' |
  grep -vxE '_init|_fini|_edata|_end|__bss_start' | sort -u)
echo "$name defines: ${defined[*]}"
[ "$(printf '%s\n' "${defined[@]}")" = "$(printf '%s\n' "${expected_exports[@]}" | sort -u)" ] ||
  fail "defines '${defined[*]}', expected exactly '${expected_exports[*]}'"

dynamic="$("$readelf" -d "$file")"
mapfile -t present < <(printf '%s\n' "$dynamic" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "$name needs: ${present[*]}"
for lib in "${needed[@]}"; do
  printf '%s\n' "${present[@]}" | grep -xF -- "$lib" >/dev/null || fail "does not need $lib"
done
if [ -n "$runpath" ]; then
  actual="$(printf '%s\n' "$dynamic" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
  echo "$name runpath: ${actual:-none}"
  [ "$actual" = "$runpath" ] || fail "RUNPATH is '${actual:-none}', expected '$runpath'"
fi
exit "$status"
