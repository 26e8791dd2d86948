#!/usr/bin/env bash
# Installs what is missing, then builds and tests every configuration, each a preset of
# CMakePresets.json (cmake --preset NAME, cmake --build --preset NAME, ctest --preset NAME):
#   native   build/native   all tests (the benchmarks are built, not run)
#   asan     build/asan     all tests under AddressSanitizer + UndefinedBehaviorSanitizer
#   tsan     build/tsan     the tests labelled "threads" under ThreadSanitizer
#   win32    build/win32    the release build and all its tests, under Wine; dist/ and the zip
#   fuzz     build/fuzz     every libFuzzer target for 60 s (clang 14, scripts/fuzz.sh)
# Usage: build-and-test.sh [native|asan|tsan|win32|fuzz ...]   (default: all five)
# KELO_JOBS sets the parallel jobs (default: every core). Exits non-zero when any step of any
# configuration fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${KELO_JOBS:-$(nproc)}"  # parallel jobs of the builds and the tests
configs=("$@")
[ "${#configs[@]}" -gt 0 ] || configs=(native asan tsan win32 fuzz)
for config in "${configs[@]}"; do
  case "$config" in
    native|asan|tsan|win32|fuzz) ;;
    *) echo "unknown configuration: $config (native, asan, tsan, win32, fuzz)" >&2; exit 2 ;;
  esac
done

# What the chosen configurations need: the native group always, the cross tools only for theirs.
groups=(native)
[[ " ${configs[*]} " == *" win32 "* ]] && groups+=(win32)
[[ " ${configs[*]} " == *" fuzz "* ]] && groups+=(fuzz)
bash "$root/scripts/install-deps.sh" "${groups[@]}"

summary=()
failed_steps=()
total_passed=0
total_failed=0

step_failed() { failed_steps+=("$1"); echo "*** $1 failed"; }

# configure_and_build PRESET: the build's output goes to build/PRESET.log (its errors are shown
# when it fails). Fails only when the configuration cannot be generated.
configure_and_build() {
  local name="$1" log="$root/build/$1.log"
  echo "=== $name: configure and build (build/$name)"
  mkdir -p "$root/build"
  local started=$SECONDS
  if ! (cd "$root" && cmake --preset "$name") >"$log" 2>&1; then
    tail -n 60 "$log"; step_failed "$name configure"; return 1
  fi
  # Keep going past a failed step, so one run shows every error; the tests of a failed build
  # still run (a test whose program was not built fails).
  if ! (cd "$root" && cmake --build --preset "$name" -j "$jobs" -- -k 0) >>"$log" 2>&1; then
    grep -A 25 '^FAILED:' "$log" | head -n 200 || tail -n 60 "$log"
    step_failed "$name build"
  fi
  echo "    built in $((SECONDS - started)) s"
}

# run_tests PRESET: the test preset of that name; its log is build/PRESET.ctest.log.
run_tests() {
  local name="$1"
  echo "=== $name: test"
  local log="$root/build/$name.ctest.log" rc=0
  (cd "$root" && ctest --preset "$name" -j "$jobs") 2>&1 | tee "$log" || rc=$?
  local line; line="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)"
  if [ -n "$line" ]; then
    local failed total
    failed="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")"
    total="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")"
    total_passed=$((total_passed + total - failed))
    total_failed=$((total_failed + failed))
    summary+=("$name: $line")
  else
    summary+=("$name: no test summary")
  fi
  [ "$rc" -eq 0 ] || step_failed "$name tests"
}

win32_dir="$root/build/win32"
stop_wine() {
  [ -d "$win32_dir/wineprefix" ] && "$root/cmake/wine-run.sh" "$win32_dir/wineprefix" --shutdown || true
}
trap stop_wine EXIT

for config in "${configs[@]}"; do
  case "$config" in
    native|asan|tsan)
      configure_and_build "$config" && run_tests "$config" || true ;;
    win32)
      configure_and_build win32 && run_tests win32 || true
      if [ -f "$win32_dir/dist/kelo_cdda.dll" ]; then
        summary+=("win32: dist/kelo_cdda.dll $(stat -c %s "$win32_dir/dist/kelo_cdda.dll") bytes, $(cd "$win32_dir" && ls kelo_cdda-*.zip 2>/dev/null)")
      fi
      stop_wine ;;
    fuzz)
      # Every libFuzzer target for 60 s over its corpus and the fixtures.
      echo "=== fuzz: every target for 60 s"
      if bash "$root/scripts/fuzz.sh" 60; then
        summary+=("fuzz: every target ran clean for 60 s")
      else
        summary+=("fuzz: a target failed (its input is in build/fuzz/artifacts)")
        step_failed "fuzz"
      fi ;;
  esac
done

echo
echo "=== summary"
for line in "${summary[@]}"; do echo "$line"; done
if [ "${#failed_steps[@]}" -gt 0 ]; then
  echo "failed: ${failed_steps[*]}"
fi
echo "$total_passed passed, $total_failed failed"
[ "${#failed_steps[@]}" -eq 0 ]
