#!/usr/bin/env bash
# Installs what is missing, then builds and tests every configuration:
#   native   build/native   all tests (the benchmarks are built, not run)
#   asan     build/asan     all tests under AddressSanitizer + UndefinedBehaviorSanitizer
#   tsan     build/tsan     the tests labelled "threads" under ThreadSanitizer
#   win32    build/win32    all tests of the 32-bit Windows build, under Wine
#   fuzz     build/fuzz     every libFuzzer target for 60 s (clang 14)
# Usage: build-and-test.sh [native|asan|tsan|win32|fuzz ...]   (default: all five)
# Exits non-zero when any step of any configuration fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
configs=("$@")
[ "${#configs[@]}" -gt 0 ] || configs=(native asan tsan win32 fuzz)

bash "$root/scripts/install-deps.sh"

summary=()
failed_steps=()
total_passed=0
total_failed=0

step_failed() { failed_steps+=("$1"); echo "*** $1 failed"; }

# configure_and_build NAME DIR CMAKE-ARGS...: the build's output goes to DIR.log (its errors
# are shown when it fails). Fails only when the configuration cannot be generated.
configure_and_build() {
  local name="$1" dir="$2"; shift 2
  local log="$dir.log"
  echo "=== $name: configure and build ($dir)"
  mkdir -p "$(dirname "$dir")"
  local started=$SECONDS
  if ! cmake -S "$root" -B "$dir" -G Ninja "$@" >"$log" 2>&1; then
    tail -n 60 "$log"; step_failed "$name configure"; return 1
  fi
  # Keep going past a failed step, so one run shows every error; the tests of a failed build
  # still run (a test whose program was not built fails).
  if ! cmake --build "$dir" -j "$jobs" -- -k 0 >>"$log" 2>&1; then
    grep -A 25 '^FAILED:' "$log" | head -n 200 || tail -n 60 "$log"
    step_failed "$name build"
  fi
  echo "    built in $((SECONDS - started)) s"
}

# run_tests NAME DIR [PREFIX-COMMAND...] -- [CTEST-ARGS...]
run_tests() {
  local name="$1" dir="$2"; shift 2
  local prefix=()
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do prefix+=("$1"); shift; done
  [ "$#" -gt 0 ] && shift
  echo "=== $name: test"
  local log="$dir.ctest.log" rc=0
  (cd "$dir" && "${prefix[@]}" ctest --output-on-failure --no-tests=error -j "$jobs" "$@") 2>&1 |
    tee "$log" || rc=$?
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

# Sanitizer reports must fail the test that causes them.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

win32_dir="$root/build/win32"
stop_wine() {
  [ -d "$win32_dir/wineprefix" ] && "$root/cmake/wine-run.sh" "$win32_dir/wineprefix" --shutdown || true
}
trap stop_wine EXIT

# ThreadSanitizer of GCC 12 cannot map its shadow memory when the kernel randomises mmap with
# more bits than it expects; running without address-space randomisation avoids that.
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then no_aslr=(setarch "$(uname -m)" -R); fi

common=(-DCMAKE_BUILD_TYPE=Debug)
for config in "${configs[@]}"; do
  case "$config" in
    native)
      configure_and_build native "$root/build/native" "${common[@]}" -DKELO_BUILD_BENCH=ON &&
        run_tests native "$root/build/native" -- || true ;;
    asan)
      configure_and_build asan "$root/build/asan" "${common[@]}" -DKELO_SANITIZE=address -DKELO_BUILD_BENCH=OFF &&
        run_tests asan "$root/build/asan" -- || true ;;
    tsan)
      configure_and_build tsan "$root/build/tsan" "${common[@]}" -DKELO_SANITIZE=thread -DKELO_BUILD_BENCH=OFF &&
        run_tests tsan "$root/build/tsan" "${no_aslr[@]}" -- -L threads || true ;;
    win32)
      configure_and_build win32 "$win32_dir" "${common[@]}" -DKELO_BUILD_BENCH=OFF \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" &&
        run_tests win32 "$win32_dir" -- || true
      stop_wine ;;
    fuzz)
      # Regression check: every libFuzzer target for 60 s over its corpus and the fixtures.
      echo "=== fuzz: every target for 60 s"
      if bash "$root/scripts/fuzz.sh" 60; then
        summary+=("fuzz: every target ran clean for 60 s")
      else
        summary+=("fuzz: a target failed (its input is in build/fuzz/artifacts)")
        step_failed "fuzz"
      fi ;;
    *) echo "unknown configuration: $config (native, asan, tsan, win32, fuzz)" >&2; exit 2 ;;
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
