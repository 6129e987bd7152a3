#!/usr/bin/env bash
# Installs every Debian package that building, testing and running VxlSQL needs.
# Shared by the README's commands and .ci/run so the two never drift apart.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config binutils
  libgtest-dev libgmock-dev
  libboost-program-options-dev
  libicu-dev
  unixodbc unixodbc-dev odbc-postgresql libsqliteodbc sqlite3
  postgresql
)

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

export DEBIAN_FRONTEND=noninteractive
sudo_if_needed apt-get update -q
sudo_if_needed apt-get install -y -q --no-install-recommends "${packages[@]}"
