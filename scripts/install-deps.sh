#!/usr/bin/env bash
# Installs the Debian packages that building, testing, benchmarking and fuzzing need.
# Does nothing when all of them are already present, so it is cheap to run every time.
#   scripts/install-deps.sh [PACKAGE…]   also the packages named (the page's scripts use this)
set -euo pipefail
# shellcheck source=scripts/lib/packages.sh
source "$(dirname "$0")/lib/packages.sh"

packages=(
  cmake ninja-build g++ pkg-config ccache
  libpcre2-dev libicu-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  time python3
  gettext
)
install_packages "${packages[@]}" "$@"
