#!/bin/sh
# Fails when the program loads at start any shared object but the C and C++ runtimes.
# The scheduler starts VxlSQL thousands of times a night: the loader's work on a
# library the road never calls (HTTP, JSON, TLS, logging) is paid on every start.
# The driver manager and the drivers come later, by dlopen, and are not listed here.
program=$1
loaded=$(LD_TRACE_LOADED_OBJECTS=1 "$program") || { echo "$program: the loader could not list its libraries"; exit 1; }
unexpected=$(echo "$loaded" | awk '{ print $1 }' |
  grep -v -E '^(linux-vdso\.so\.1|/lib64/ld-linux-x86-64\.so\.2|lib(c|m|gcc_s|stdc\+\+)\.so\.[0-9]+)$')
if [ -n "$unexpected" ]; then
  echo "$program loads at start:"
  echo "$unexpected"
  exit 1
fi
