#!/usr/bin/env bash
# Checks a cross-built Windows binary's export and import tables (objdump -p):
#   check-pe-module.sh OBJDUMP FILE [--exports NAME...] [--allow DLL...]
# --exports: the binary exports exactly these names (none with a stdcall decoration);
# imports: system DLLs only, plus the --allow ones, whose imported names must be undecorated
# too (the vendor's libraries export plain names, so ours must match them).
set -euo pipefail

objdump="$1"; file="$2"; shift 2
expected_exports=(); allowed_extra=(); mode=""
check_exports=0
for arg in "$@"; do
  case "$arg" in
    --exports) mode=exports; check_exports=1 ;;
    --allow) mode=allow ;;
    *) if [ "$mode" = exports ]; then expected_exports+=("$arg"); else allowed_extra+=("$arg"); fi ;;
  esac
done

# The DLLs every Windows installation provides (the mingw-w64 C runtime is msvcrt.dll).
system_dlls="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll shlwapi.dll ole32.dll
oleaut32.dll msvcrt.dll ws2_32.dll winmm.dll version.dll comctl32.dll comdlg32.dll
winhttp.dll wininet.dll crypt32.dll bcrypt.dll secur32.dll ntdll.dll uuid.dll"

dump="$(mktemp)"
trap 'rm -f "$dump"' EXIT
"$objdump" -p "$file" >"$dump"
name="$(basename "$file")"
status=0
fail() { echo "FAIL $name: $*"; status=1; }

# Imports: "DLL Name: X" opens each DLL's block, followed by its hint/name lines.
mapfile -t imported < <(awk '/^[ \t]*DLL Name:/ {print $3}' "$dump")
[ "${#imported[@]}" -gt 0 ] || fail "no import table found"
for dll in "${imported[@]}"; do
  lower="${dll,,}"
  allowed=0
  for s in $system_dlls; do [ "$lower" = "$s" ] && allowed=1; done
  for extra in "${allowed_extra[@]}"; do
    if [ "$lower" = "${extra,,}" ]; then
      allowed=1
      decorated="$(awk -v dll="$dll" '
        /^[ \t]*DLL Name:/ {inside = ($3 == dll); next}
        inside && /^[ \t]*$/ {inside = 0}
        inside && $NF ~ /@[0-9]+$/ {print $NF}' "$dump")"
      [ -z "$decorated" ] || fail "imports decorated names from $dll: $(echo $decorated)"
    fi
  done
  [ "$allowed" -eq 1 ] || fail "imports $dll, which is not a system DLL"
done
echo "$name imports: ${imported[*]}"

if [ "$check_exports" -eq 1 ]; then
  count_hex="$(awk '/Export Address Table/ && NF >= 4 && !found {print $NF; found = 1}' "$dump")"
  count=""
  [ -z "$count_hex" ] || count="$((16#$count_hex))"
  mapfile -t exported < <(awk '
    /^\[Ordinal\/Name Pointer\] Table/ {inside = 1; next}
    inside && /^[ \t]*$/ {inside = 0}
    inside {print $NF}' "$dump")
  echo "$name exports (${count:-?} in the address table): ${exported[*]}"
  [ "${count:-}" = "${#expected_exports[@]}" ] || fail "export address table holds ${count:-no} entries, expected ${#expected_exports[@]}"
  [ "$(printf '%s\n' "${exported[@]}" | sort)" = "$(printf '%s\n' "${expected_exports[@]}" | sort)" ] ||
    fail "exports '${exported[*]}', expected exactly '${expected_exports[*]}'"
fi
exit "$status"
