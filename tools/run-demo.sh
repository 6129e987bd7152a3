#!/usr/bin/env bash
# Builds VxlSQL and runs its main job on the embedded default.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja
cmake --build build --target VxlSQL
# The repository road lands step by step; until it does, the job shows its options.
build/bin/VxlSQL --help
