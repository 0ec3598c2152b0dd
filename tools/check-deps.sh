#!/bin/sh
# Checks that the Debian packages a build needs are installed.
#   check-deps.sh programs   what building orbisdisk and orbisdisk-image needs (g++, cmake,
#                            ncurses); it never installs anything: it prints the command and stops.
#   check-deps.sh            all that the tests need too (tmux, procps, gtest, clang and its
#                            fuzzer runtime); as root it installs what is missing with apt-get,
#                            otherwise it prints the command and stops.
mode="${1:-tests}"
missing=""
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_cmd g++ || missing="$missing g++"
have_cmd cmake || missing="$missing cmake"
[ -f /usr/include/ncursesw/curses.h ] || [ -f /usr/include/ncurses.h ] || missing="$missing libncurses-dev"
if [ "$mode" != programs ]; then
  have_cmd tmux || missing="$missing tmux"
  # The terminal and job control end-to-end tests find the program's process with pgrep and ps.
  have_cmd pgrep && have_cmd ps || missing="$missing procps"
  have_cmd clang++ || missing="$missing clang"
  [ -f /usr/include/gtest/gtest.h ] || missing="$missing libgtest-dev"
  # libFuzzer's runtime comes with clang's runtime package.
  if have_cmd clang++; then
    echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long){return 0;}' \
      | clang++ -x c++ -fsanitize=fuzzer - -o /tmp/orbis-fuzz-check.$$ >/dev/null 2>&1 \
      || missing="$missing libclang-rt-dev"
    rm -f /tmp/orbis-fuzz-check.$$
  fi
fi
[ -z "$missing" ] && exit 0
if [ "$mode" != programs ] && [ "$(id -u)" = "0" ] && have_cmd apt-get; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq $missing >/dev/null || {
    echo "apt-get could not install:$missing" >&2; exit 1; }
  exit 0
fi
if [ "$mode" = programs ]; then
  echo "building orbisdisk needs these Debian packages:$missing" >&2
else
  echo "the build and the tests of orbisdisk need these Debian packages:$missing" >&2
fi
echo "Install them with:  sudo apt-get install$missing" >&2
exit 1
