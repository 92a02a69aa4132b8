#!/usr/bin/env bash
# Builds everything and runs the whole test suite twice: once in the normal
# build (including the real window under Xvfb), once under AddressSanitizer and
# UndefinedBehaviorSanitizer, where any report fails the run. Then builds
# everything a third time with clang, with the fuzz harnesses, and runs each
# harness for 20 seconds; any finding fails the run. Every part runs even when
# one before it failed, so that one run shows every failure; the script fails
# at the end if any did. JOBS=N limits the parallel jobs (default: one per
# core).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests
jobs=${JOBS:-$(nproc)}
failed=()

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRETROVIEW_TESTS=ON >/dev/null &&
  cmake --build build -j"$jobs" &&
  ctest --test-dir build --output-on-failure -j"$jobs" ||
  failed+=("the normal build (build/)")

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DRETROVIEW_TESTS=ON -DRETROVIEW_SANITIZE=ON >/dev/null &&
  cmake --build build-sanitize -j"$jobs" &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -LE window ||
  failed+=("the sanitizer build (build-sanitize/)")

JOBS=$jobs fuzz/run 20 || failed+=("the fuzz harnesses (build-fuzz/)")

if ((${#failed[@]} > 0)); then
  printf 'test.sh: FAILED in %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "test.sh: every test passed in all three builds" >&2
