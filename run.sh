#!/usr/bin/env bash
# Installs what is missing, builds and starts VelmorinCharts on simulated data.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh
build_dir="${VC_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja ${VC_CMAKE_ARGS:-}
cmake --build "$build_dir" --parallel "$(nproc)" --target velmorincharts
exec "$build_dir/src/VelmorinCharts.App/velmorincharts" "$@"
