#!/usr/bin/env bash
# Installs what building and running need, builds the program alone (no
# tests, no benchmarks) in build/run, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build

cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DVANTREL2_BENCHMARKS=OFF
cmake --build build/run --target vantrel2
exec build/run/app/vantrel2
