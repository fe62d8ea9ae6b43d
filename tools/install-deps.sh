#!/usr/bin/env bash
# Makes sure the machine has what building and testing tournix needs.
# On Debian or Ubuntu it installs what is missing when it can (as root, or
# through sudo without a password); otherwise it names what to install.
set -euo pipefail

need_tests=${1:-}   # "test" also wants GoogleTest and tmux; "fuzz" clang and libFuzzer
missing=()

have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_header() { [ -e "/usr/include/$1" ] || [ -e "/usr/local/include/$1" ]; }
# clang links a libFuzzer program with both sanitizers.
fuzzer_links() {
  have_cmd clang++ || return 1
  local dir ok=0
  dir=$(mktemp -d)
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' >"$dir/probe.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$dir/probe.cpp" -o "$dir/probe" >/dev/null 2>&1 || ok=1
  rm -rf "$dir"
  return $ok
}

have_cmd g++ || missing+=(g++)
have_cmd cmake || missing+=(cmake)
have_cmd make || missing+=(make)
have_header ncurses.h || missing+=(libncurses-dev)
have_cmd pkg-config || missing+=(pkg-config)
# The web site serves with libmicrohttpd; the tests' client is cpp-httplib,
# built with OpenSSL, zlib and brotli, whose headers its own header includes.
have_header microhttpd.h || missing+=(libmicrohttpd-dev)
have_header httplib.h || missing+=(libcpp-httplib-dev)
have_header openssl/ssl.h || missing+=(libssl-dev)
have_header zlib.h || missing+=(zlib1g-dev)
have_header brotli/decode.h || missing+=(libbrotli-dev)
have_header CLI/CLI.hpp || missing+=(libcli11-dev)
have_header nlohmann/json.hpp || missing+=(nlohmann-json3-dev)
if [ "$need_tests" = test ]; then
  have_header gtest/gtest.h || missing+=(libgtest-dev)
  have_cmd tmux || missing+=(tmux)
  have_cmd groff || missing+=(groff-base)
  # HTTPS of the web site: a certificate made by the test, fetched by curl.
  have_cmd openssl || missing+=(openssl)
  have_cmd curl || missing+=(curl)
  # Browser tests of the web pages.
  [ -x /usr/bin/chromium ] || missing+=(chromium)
  [ -x /usr/bin/chromedriver ] || missing+=(chromium-driver)
  /usr/bin/python3 -c 'import selenium' 2>/dev/null || missing+=(python3-selenium)
fi
if [ "$need_tests" = fuzz ]; then
  have_cmd clang++ || missing+=(clang)
  # Debian keeps clang's runtime libraries, libFuzzer among them, apart.
  if ! fuzzer_links && have_cmd apt-cache && apt-cache show libclang-rt-dev >/dev/null 2>&1; then
    missing+=(libclang-rt-dev)
  fi
fi
if [ "$need_tests" = bench ]; then
  have_header benchmark/benchmark.h || missing+=(libbenchmark-dev)
fi

if [ ${#missing[@]} -eq 0 ]; then
  if [ "$need_tests" = fuzz ] && ! fuzzer_links; then
    echo "tournix: clang++ -fsanitize=fuzzer does not link; install clang's libFuzzer runtime" >&2
    exit 1
  fi
  exit 0
fi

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
  if [ "$need_tests" = fuzz ] && ! fuzzer_links; then
    echo "tournix: clang++ -fsanitize=fuzzer still does not link; install clang's libFuzzer runtime" >&2
    exit 1
  fi
else
  echo "tournix: install these with your system's package manager: ${missing[*]}" >&2
  echo "         (a C++20 compiler, CMake >= 3.20, make, ncurses, CLI11 and nlohmann-json headers,
         GoogleTest, tmux;" >&2
  echo "          for fuzzing clang with its libFuzzer runtime)" >&2
  exit 1
fi
