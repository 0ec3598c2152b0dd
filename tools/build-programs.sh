#!/bin/sh
# Builds orbisdisk and orbisdisk-image alone, for make, make run, make install and make package:
#   build-programs.sh BUILD_DIR JOBS [CMAKE_FLAG...]
# It needs only g++, cmake and ncurses and installs nothing (make run has installed them first).
# An existing build tree is used as it is (so that `sudo make install` after `make` writes nothing
# into it but the install manifest); it is configured only where it is new or was never
# generated, where flags are given, or where it asks for the tests and gtest is not there (the
# tests are then left out of it until `make test` asks for them again).
set -e
cd "$(dirname "$0")/.."
build_dir="$1"
jobs="$2"
shift 2
sh tools/check-deps.sh programs

configure=no
[ -f "$build_dir/cmake_install.cmake" ] || configure=yes
[ "$#" -gt 0 ] && configure=yes
without_tests=""
if [ ! -f /usr/include/gtest/gtest.h ]; then
  without_tests="-DORBIS_TESTS=OFF"
  grep -q '^ORBIS_TESTS:BOOL=ON$' "$build_dir/CMakeCache.txt" 2>/dev/null && configure=yes
fi
if [ "$configure" = yes ]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo $without_tests "$@" >/dev/null
fi
cmake --build "$build_dir" -j "$jobs" --target orbisdisk orbisdisk-image
