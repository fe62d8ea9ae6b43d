#!/usr/bin/env bash
# Makes sure the machine has what building and testing tournix needs.
# On Debian or Ubuntu it installs what is missing when it can (as root, or
# through sudo without a password); otherwise it names what to install.
set -euo pipefail

need_tests=${1:-}   # "test" also wants GoogleTest and tmux
missing=()

have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_header() { [ -e "/usr/include/$1" ] || [ -e "/usr/local/include/$1" ]; }

have_cmd g++ || missing+=(g++)
have_cmd cmake || missing+=(cmake)
have_cmd make || missing+=(make)
have_header ncurses.h || missing+=(libncurses-dev)
if [ "$need_tests" = test ]; then
  have_header gtest/gtest.h || missing+=(libgtest-dev)
  have_cmd tmux || missing+=(tmux)
  have_cmd groff || missing+=(groff-base)
fi
if [ "$need_tests" = bench ]; then
  have_header benchmark/benchmark.h || missing+=(libbenchmark-dev)
fi

[ ${#missing[@]} -eq 0 ] && exit 0

echo "tournix: missing: ${missing[*]}" >&2
if have_cmd apt-get; then
  if [ "$(id -u)" = 0 ]; then
    sudo=()
  elif have_cmd sudo && sudo -n true 2>/dev/null; then
    sudo=(sudo -n)
  else
    echo "tournix: install them with:  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "tournix: installing ${missing[*]} ..." >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq >&2
  "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >&2
else
  echo "tournix: install these with your system's package manager: ${missing[*]}" >&2
  echo "         (a C++20 compiler, CMake >= 3.20, make, ncurses headers, GoogleTest, tmux)" >&2
  exit 1
fi
