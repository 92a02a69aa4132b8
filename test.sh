#!/usr/bin/env bash
# Builds everything and runs every check, in parts: the sources' format, the
# normal build's suite (including the real window under Xvfb), the suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, where any report
# fails it, and the fuzz harnesses (a third build, with clang), 20 seconds
# each. Every build treats warnings as errors.
#
# Each part prints one line; a part that fails prints what failed in full.
# Everything every part printed is kept in build-logs/test.log. Every part
# runs even when one before it failed, so that one run shows every failure;
# the script fails at the end if any did. JOBS=N limits the parallel jobs
# (default: one per core).
#
#   ./test.sh                  every part
#   ./test.sh format release   only those parts, in the order of `parts`
#
# A new part is a function named part_NAME and one line in `parts` below: it
# prints whatever it likes (that goes to the log) and returns non-zero when
# it failed; to show less than all of it on failure, it writes what to show
# into "$part_failure".
set -uo pipefail
cd "$(dirname "$0")"
jobs=${JOBS:-$(nproc)}
logs=build-logs
log=$logs/test.log

# What ctest says of a test that passed, the line it prints as it starts one
# and its times: left out of what a failed suite shows, which keeps the tests
# that failed, their output and ctest's summary.
passed_tests='^ *([0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec|Start +[0-9]+: .*)$'
passed_tests+='|^(Internal ctest changing into directory|Test project|Label Time Summary:|Total Test time)'
passed_tests+='|^[[:alnum:]_-]+ += +[0-9.]+ sec\*proc'

# Runs ctest in BUILD_DIR with the further arguments; on failure keeps only
# what failed for the summary.
run_suite() {
  local build_dir=$1
  shift
  local out=$logs/ctest-$build_dir.log
  ctest --test-dir "$build_dir" --output-on-failure -j"$jobs" "$@" >"$out" 2>&1
  local status=$?
  cat "$out"
  if ((status != 0)); then
    grep -Ev "$passed_tests" "$out" >"$part_failure"
  fi
  part_detail=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$out" | tail -1 |
    sed -E 's/^0 tests failed out of ([0-9]+)/\1 tests passed/')
  return $status
}

# Configures and builds BUILD_DIR with the further cmake arguments. A failed
# build shows in full but for cmake's progress and status lines.
build() {
  local build_dir=$1
  shift
  local out=$logs/build-$build_dir.log
  {
    cmake -S . -B "$build_dir" -DRETROVIEW_TESTS=ON -DRETROVIEW_WERROR=ON "$@" &&
      cmake --build "$build_dir" -j"$jobs"
  } >"$out" 2>&1
  local status=$?
  cat "$out"
  if ((status != 0)); then
    grep -Ev '^(\[ *[0-9]+%\] |-- )' "$out" >"$part_failure"
    part_detail="the build failed"
  fi
  return $status
}

part_deps() {
  scripts/install-deps.sh --tests
}

# The committed .clang-format, checked on every tracked source.
part_format() {
  local files
  mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
  part_detail="${#files[@]} files"
  clang-format-14 --dry-run --Werror "${files[@]}" && return 0
  part_detail="not formatted as .clang-format says (clang-format-14 -i FILE mends it)"
  return 1
}

part_release() {
  # The page too, so that its test runs and the installation checks find it.
  build build -DCMAKE_BUILD_TYPE=Release -DRETROVIEW_WEB=ON && run_suite build
}

# The window tests run here too: the studio's leaks are the project's own.
sanitize_ctest_args=()
part_sanitize() {
  build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DRETROVIEW_SANITIZE=ON || return 1
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
    run_suite build-sanitize "${sanitize_ctest_args[@]}"
}

part_fuzz() {
  JOBS=$jobs fuzz/run 20
}

# name, what it is (for the summary line)
parts=(
  "deps|the packages the build and the tests need"
  "format|the sources' format"
  "release|the normal build and its suite (build/)"
  "sanitize|the suite under ASan and UBSan (build-sanitize/)"
  "fuzz|the fuzz harnesses, 20 s each (build-fuzz/)"
)

# The whole run is one function, read before any of it runs, so that editing
# this file while it runs cannot change what the run does.
main() {
  known=" ${parts[*]%%|*} "
  for name in "$@"; do
    if [[ "$known" != *" $name "* ]]; then
      echo "test.sh: no part named $name (there are:${known% })" >&2
      exit 2
    fi
  done
  mkdir -p "$logs"
  : >"$log"

  failed=()
  for entry in "${parts[@]}"; do
    name=${entry%%|*}
    what=${entry#*|}
    (($# == 0)) || [[ " $* " == *" $name "* ]] || continue
    part_failure=$logs/$name.failure
    rm -f "$part_failure"
    part_detail=""
    start=$SECONDS
    printf '\n===== %s: %s =====\n' "$name" "$what" >>"$log"
    # The part's output goes to a file first and then to the log: a part's
    # variables (part_detail) are kept, as a pipe's subshell would not.
    out=$logs/$name.log
    "part_$name" >"$out" 2>&1 </dev/null
    status=$?
    cat "$out" >>"$log"
    seconds=$((SECONDS - start))
    if ((status == 0)); then
      printf 'test.sh: %-8s ok      %4d s  %s%s\n' "$name" "$seconds" "$what" "${part_detail:+: $part_detail}"
    else
      failed+=("$name")
      printf 'test.sh: %-8s FAILED  %4d s  %s%s\n' "$name" "$seconds" "$what" "${part_detail:+: $part_detail}"
      [[ -s "$part_failure" ]] || cp "$out" "$part_failure"
      cat "$part_failure"
    fi
  done

  if ((${#failed[@]} > 0)); then
    echo "test.sh: FAILED: ${failed[*]} (everything is in $log)"
    exit 1
  fi
  echo "test.sh: everything passed (the whole log: $log)"
}
main "$@"
exit
