#!/usr/bin/env bash
# Measures what a clean build costs: configures and builds everything in a folder of its own with
# the compiler cache off, then prints the wall time, the CPU time (user + sys of every compiler and
# linker run) and the ten slowest steps from .ninja_log.
# Usage: scripts/build-cost.sh [jobs] [cmake arguments...]   (jobs defaults to 2)
# The folder is build-cost in the checkout, or VC_COST_DIR; it is wiped first and kept afterwards.
# On a shared machine the CPU time is the figure to compare: wall time follows the load.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs="${1:-2}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [jobs] [cmake arguments...]" >&2
  exit 2
fi
shift || true
build_dir="${VC_COST_DIR:-build-cost}"

export CCACHE_DISABLE=1
rm -rf "$build_dir"

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
TIMEFORMAT='%R %U %S'
timing_file="$(mktemp)"
output_file="$(mktemp)"
trap 'rm -f "$timing_file" "$output_file"' EXIT
if ! {
  time {
    cmake -S . -B "$build_dir" -G Ninja "$@" >"$output_file" 2>&1 &&
      cmake --build "$build_dir" --parallel "$jobs" >>"$output_file" 2>&1
  }
} 2>"$timing_file"; then
  echo "the build failed; its errors:" >&2
  grep -E -A4 "error|FAILED|CMake Error" "$output_file" | head -n 80 >&2
  exit 1
fi
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"
read -r wall user sys < <(tail -n 1 "$timing_file")

# A step with several outputs has one line per output, all with its command's hash.
steps="$(awk -F'\t' '!/^#/ { seen[$5] = 1 } END { print length(seen) }' "$build_dir/.ninja_log")"
awk -v wall="$wall" -v user="$user" -v sys="$sys" -v jobs="$jobs" -v steps="$steps" \
  -v before="$load_before" -v after="$load_after" 'BEGIN {
  printf "clean build at -j%s, %s steps (load average %s before, %s after)\n", jobs, steps, before, after
  printf "wall time: %6.1f min\n", wall / 60
  printf "CPU time:  %6.1f min (user %.1f + sys %.1f)\n", (user + sys) / 60, user / 60, sys / 60
}'

# .ninja_log v5: start ms, end ms, mtime, output, command hash; a rebuilt output keeps its last line.
step_times() {
  awk -F'\t' '!/^#/ { took[$4] = ($2 - $1) / 1000 } END { for (o in took) printf "%.1f\t%s\n", took[o], o }' \
    "$build_dir/.ninja_log"
}
step_times | awk -F'\t' '
  $2 ~ /\.(o|gch)$/ { compiled += $1; units++; next }
  { other += $1 }
  END { printf "steps summed: %d compiles %.1f min, links and the rest %.1f min\n", units, compiled / 60, other / 60 }'
echo "ten slowest translation units (seconds):"
step_times | awk -F'\t' '$2 ~ /\.(o|gch)$/' | sort -rn | head -n 10 | awk -F'\t' '{ printf "%8.1f  %s\n", $1, $2 }'
