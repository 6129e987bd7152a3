#!/bin/sh
# Fails when a program exports a function named SQL* in its dynamic symbol table, where
# ODBC drivers loaded by the driver manager could bind to it instead of the manager's.
status=0
for program in "$@"; do
  exported=$(nm -D --defined-only "$program" | awk '$3 ~ /^SQL/ { print $3 }')
  if [ -n "$exported" ]; then
    echo "$program exports: $exported"
    status=1
  fi
done
# The check only means something when our own SQL* functions are in the programs.
for program in "$@"; do
  if nm --defined-only "$program" | awk '$3 == "SQLAllocEnv"' | grep -q .; then
    exit $status
  fi
done
echo "none of the programs defines SQLAllocEnv; nothing was checked"
exit 1
