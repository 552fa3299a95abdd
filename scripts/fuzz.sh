#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) in
# their own build folder and runs some targets (names separated by commas) or all of them:
#   scripts/fuzz.sh [target[,target...]|all] [seconds per target, 60 by default]
# Each run starts from the target's seeds in fuzz/corpus/<target>/ and keeps what it learns in a
# scratch corpus of the build folder, so the committed seeds stay small. A crash, leak or timeout
# is written to fuzz/crashes/<target>/ and ends the script with a failure once all have run.
# VC_FUZZ_BUILD_DIR names the build folder (build-fuzz), VC_FUZZ_JOBS the build's jobs (4) and
# VC_FUZZ_PARALLEL how many targets run at once (1): a full ten-minute run of every target takes
# hours one after the other.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
wanted="${1:-all}"
seconds="${2:-60}"
build_dir="${VC_FUZZ_BUILD_DIR:-build-fuzz}"

./scripts/install-deps.sh --fuzz
# -O1 with line tables: quick to build, fast enough to fuzz, and stacks that name the line.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
  -DCMAKE_CXX_COMPILER=clang++-16 -DVC_FUZZ=ON -DVC_BUILD_TESTS=OFF -DVC_BUILD_BENCH=OFF >/dev/null
programs=(fuzz_core fuzz_storage fuzz_ibkr fuzz_rithmic fuzz_app)
cmake --build "$build_dir" --parallel "${VC_FUZZ_JOBS:-4}" --target "${programs[@]}"

export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export QT_QPA_PLATFORM=offscreen
# Runs one target; its summary and verdict go to its own files so parallel runs do not interleave.
run_target() {
  local target="$1" program="$2"
  local seeds="fuzz/corpus/$target" scratch="$build_dir/fuzz-corpus/$target"
  local crashes="fuzz/crashes/$target" log="$build_dir/fuzz-$target.log"
  mkdir -p "$scratch" "$crashes"
  local dictionary=()
  [ -f "fuzz/dict/$target.dict" ] && dictionary=("-dict=fuzz/dict/$target.dict")
  local verdict=ok
  if ! VC_FUZZ_TARGET="$target" "$build_dir/fuzz/$program" "$scratch" "$seeds" \
      "${dictionary[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$crashes/" 2>"$log"; then
    verdict=failed
  fi
  {
    echo "== $target ($seconds s): $verdict"
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)|cov:' \
      "$log" | tail -4 || true
  } >"$build_dir/fuzz-$target.summary"
  [ "$verdict" = ok ]
}

parallel="${VC_FUZZ_PARALLEL:-1}"
if ! [[ "$parallel" =~ ^[1-9][0-9]*$ ]]; then
  echo "VC_FUZZ_PARALLEL debe ser un número entero positivo" >&2
  exit 2
fi
targets=()
owners=()
for program in "${programs[@]}"; do
  for target in $(VC_FUZZ_TARGET=list "$build_dir/fuzz/$program"); do
    [ "$wanted" = all ] || [[ ",$wanted," == *",$target,"* ]] || continue
    targets+=("$target")
    owners+=("$program")
  done
done
found=$((${#targets[@]} > 0))
failed=()
running=0
for i in "${!targets[@]}"; do
  if ((running >= parallel)); then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "${targets[$i]}" "${owners[$i]}" &
  running=$((running + 1))
done
wait || true
for target in "${targets[@]}"; do
  cat "$build_dir/fuzz-$target.summary"
  grep -q ': ok$' "$build_dir/fuzz-$target.summary" || failed+=("$target")
done
if [ "$found" = 0 ]; then
  echo "No hay ningún objetivo llamado $wanted" >&2
  exit 2
fi
if ((${#failed[@]})); then
  echo "Fallos en: ${failed[*]} (entradas en fuzz/crashes/, registro en $build_dir/fuzz-<objetivo>.log)" >&2
  exit 1
fi
