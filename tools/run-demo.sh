#!/usr/bin/env bash
# Builds VxlSQL and runs its main job on the embedded default: the demo SQLite
# repository's SQL block for the stage table "stage_sales" (object 20, type 7).
# Run tools/install-deps.sh once first.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target VxlSQL
tools/repository/make-demo.sh build/demo

export ODBCINI=$PWD/build/demo/odbc.ini ODBCSYSINI=$PWD/build/demo
echo "--- VxlSQL report ---"
status=0
build/bin/VxlSQL VxlDemoRepository demo demo "" 7 3 "" "" Update 20 7 || status=$?
echo "--- exit status $status; output file build/demo/work/vxl__7.dat ---"
cat build/demo/work/vxl__7.dat 2>/dev/null || echo "(the run wrote no output file)"
exit "$status"
