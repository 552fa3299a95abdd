#!/usr/bin/env bash
# Builds the program and its tests with a sanitizer, in a build folder of its own, and runs them:
#   scripts/sanitize.sh address   AddressSanitizer and UndefinedBehaviorSanitizer (build-asan), every test
#   scripts/sanitize.sh thread    ThreadSanitizer (build-tsan), every test: one that starts no thread
#                                 passes as it does anyway, and no list of threaded tests can go stale
# VC_JOBS sets the parallel jobs of the build and of ctest (the number of processors by default);
# further arguments go to ctest (for example -R Settings). Exits non-zero on any failure or report.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mode="${1:-}"
case "$mode" in
  address)
    build_dir=build-asan
    option=-DVC_SANITIZE=ON
    ;;
  thread)
    build_dir=build-tsan
    option=-DVC_TSAN=ON
    ;;
  *)
    echo "uso: $0 address|thread [argumentos de ctest]" >&2
    exit 2
    ;;
esac
shift
jobs="${VC_JOBS:-$(nproc)}"

# A report ends the process that made it at once, so ctest counts it, also in a process a test
# starts and later kills (the crash writer): it ends by the report, not by the kill.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Every process of the suite reads the one suppression file, also those the tests start (the
# program itself, the crash writer).
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}:suppressions=$PWD/tests/tsan.supp"

cmake -S . -B "$build_dir" -G Ninja "$option" -DVC_BUILD_BENCH=OFF
cmake --build "$build_dir" --parallel "$jobs"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 900 "$@"
