#!/bin/sh
# Checks that the build's tools and libraries are installed. As root it installs what is missing
# with apt-get; otherwise it prints the command to run and stops.
missing=""
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_cmd g++ || missing="$missing g++"
have_cmd cmake || missing="$missing cmake"
have_cmd tmux || missing="$missing tmux"
have_cmd clang++ || missing="$missing clang"
[ -f /usr/include/ncursesw/curses.h ] || [ -f /usr/include/ncurses.h ] || missing="$missing libncurses-dev"
[ -f /usr/include/gtest/gtest.h ] || missing="$missing libgtest-dev"
# libFuzzer's runtime comes with clang's runtime package.
if have_cmd clang++; then
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long){return 0;}' \
    | clang++ -x c++ -fsanitize=fuzzer - -o /tmp/orbis-fuzz-check.$$ >/dev/null 2>&1 \
    || missing="$missing libclang-rt-dev"
  rm -f /tmp/orbis-fuzz-check.$$
fi
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = "0" ] && have_cmd apt-get; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq $missing >/dev/null || {
    echo "apt-get could not install:$missing" >&2; exit 1; }
  exit 0
fi
echo "orbisdisk needs these Debian packages:$missing" >&2
echo "Install them with:  sudo apt-get install$missing" >&2
exit 1
