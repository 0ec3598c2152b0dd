#!/bin/sh
# Checks that the Debian packages a build needs are installed.
#   check-deps.sh programs   what building orbisdisk and orbisdisk-image needs (g++, cmake,
#                            ncurses), for make, make install; it never installs anything: it
#                            prints the apt-get command and stops.
#   check-deps.sh package    that and what make package needs too (dpkg-dev for dpkg-shlibdeps,
#                            and file, which CPack's Debian generator runs); it never installs either.
#   check-deps.sh run        what the programs need, for make run: as root it installs what is
#                            missing with apt-get, otherwise it prints the command and stops.
#   check-deps.sh            all that the tests need too (tmux, procps, python3, locales, gtest,
#                            clang and its fuzzer runtime), for make test and make bench: as root it installs
#                            what is missing, otherwise it prints the command and stops.
mode="${1:-tests}"
missing=""
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_cmd g++ || missing="$missing g++"
have_cmd cmake || missing="$missing cmake"
[ -f /usr/include/ncursesw/curses.h ] || [ -f /usr/include/ncurses.h ] || missing="$missing libncurses-dev"
if [ "$mode" = package ]; then
  have_cmd dpkg-shlibdeps || missing="$missing dpkg-dev"
  have_cmd file || missing="$missing file"
fi
if [ "$mode" = tests ]; then
  have_cmd tmux || missing="$missing tmux"
  # The terminal and job control end-to-end tests find the program's process with pgrep and ps.
  have_cmd pgrep && have_cmd ps || missing="$missing procps"
  # The tool's end-to-end test reads its JSON back with a standard parser (Python's json module).
  have_cmd python3 || missing="$missing python3"
  # The sources from which the build compiles the ISO-8859-1 locale of a key decoder test.
  [ -f /usr/share/i18n/charmaps/ISO-8859-1.gz ] && [ -f /usr/share/i18n/locales/en_US ] || missing="$missing locales"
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
root=no
[ "$(id -u)" = "0" ] && root=yes
if { [ "$mode" = run ] || [ "$mode" = tests ]; } && [ $root = yes ] && have_cmd apt-get; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq $missing >/dev/null || {
    echo "apt-get could not install:$missing" >&2; exit 1; }
  exit 0
fi
case $mode in
  programs|run) echo "building orbisdisk needs these Debian packages:$missing" >&2 ;;
  package) echo "make package needs these Debian packages:$missing" >&2 ;;
  *) echo "the build and the tests of orbisdisk need these Debian packages:$missing" >&2 ;;
esac
if [ $root = yes ]; then
  echo "Install them with:  apt-get install$missing" >&2
else
  echo "Install them with:  sudo apt-get install$missing" >&2
fi
exit 1
