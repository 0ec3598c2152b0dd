# orbisdisk: `make` builds the two programs, `make run` builds them (no tests) and starts orbisdisk, `make test`
# builds and runs every test, `make install` installs both programs stripped and their manual pages
# (PREFIX, default /usr/local, and DESTDIR as usual), `make package` builds a Debian package of them
# in build/package. make, run and install need only g++, cmake and ncurses, package dpkg-dev and
# file too; test and bench need the tests' packages as well. run, test and bench, as root, install
# what they need with apt-get; make, install and package never install packages. Each that lacks a
# package prints the apt-get command that brings it and stops.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 15
BUILD_DIR ?= build
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all programs run test deps build build-san build-fuzz test-plain test-san fuzz-smoke bench install package clean

all: programs

deps:
	@sh tools/check-deps.sh

programs:
	@sh tools/build-programs.sh "$(BUILD_DIR)" $(JOBS) $(CMAKE_FLAGS)

build: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBIS_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

build-san: deps
	@cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DORBIS_SANITIZE=ON -DORBIS_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-san -j $(JOBS)

build-fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DORBIS_FUZZ=ON -DORBIS_SANITIZE=ON -DORBIS_TESTS=OFF -DORBIS_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)

run:
	@sh tools/check-deps.sh run
	@sh tools/build-programs.sh "$(BUILD_DIR)" $(JOBS) $(CMAKE_FLAGS)
	@$(BUILD_DIR)/orbisdisk

test-plain: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-san: build-san
	@cd build-san && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

fuzz-smoke: build-fuzz
	@sh tools/fuzz-smoke.sh build-fuzz $(FUZZ_SECONDS)

test: test-plain test-san fuzz-smoke

bench: build
	@for b in $(BUILD_DIR)/*_bench; do [ -x "$$b" ] && "$$b"; done
	@sh bench/image_tool_bench.sh $(BUILD_DIR)

install: programs
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

package:
	@sh tools/check-deps.sh package
	@sh tools/build-programs.sh "$(BUILD_DIR)" $(JOBS) $(CMAKE_FLAGS)
	@cd $(BUILD_DIR) && out=$$(cpack -G DEB --config CPackConfig.cmake) || { echo "$$out"; exit 1; }; \
	  echo "$$out" | sed -n 's/^CPack: - package: \(.*\) generated\.$$/\1/p'

clean:
	rm -rf build build-san build-fuzz
