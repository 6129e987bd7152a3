#!/usr/bin/env bash
# Installs every Debian package that building, testing and running VxlSQL needs.
# Shared by the README's commands and .ci/run so the two never drift apart.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config binutils
  # CI compiles through it, so that a second build takes the objects a first built alike.
  ccache
  # The linker: several times faster than the default one on the test programs.
  lld
  libgtest-dev libgmock-dev
  libboost-program-options-dev libboost-log-dev
  # The service calls' HTTP exchange (Boost.Beast, header-only).
  libboost-dev
  # JSON (cpprestsdk) and checksums (Crypto++).
  libcpprest-dev libcrypto++-dev
  libicu-dev
  unixodbc unixodbc-dev odbc-postgresql libsqliteodbc sqlite3
  postgresql
  # The i386 ODBC server: -m32 C++ with i386 libstdc++, the i386 driver manager and
  # drivers, i386 builds of the libraries it shares, and an emulator for kernels
  # that run no i386 programs. clang 16, whose std::source_location works with
  # Debian's libstdc++, brings libFuzzer for the server's decoders.
  g++-multilib
  libodbc2:i386 unixodbc-dev:i386 libsqliteodbc:i386 odbc-postgresql:i386
  libgtest-dev:i386
  qemu-user
  clang-16 libclang-rt-16-dev
  # bench/run.sh: timings side by side and peak memory.
  hyperfine time
)

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

export DEBIAN_FRONTEND=noninteractive
sudo_if_needed dpkg --add-architecture i386
sudo_if_needed apt-get update -q
sudo_if_needed apt-get install -y -q --no-install-recommends "${packages[@]}"
