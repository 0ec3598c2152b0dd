# orbisdisk: `make run` builds and starts the program, `make test` builds and runs every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 15

.PHONY: all run test deps build build-san build-fuzz test-plain test-san fuzz-smoke bench clean

all: build

deps:
	@sh tools/check-deps.sh

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)

build-san: deps
	@cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DORBIS_SANITIZE=ON -DORBIS_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-san -j $(JOBS)

build-fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DORBIS_FUZZ=ON -DORBIS_SANITIZE=ON -DORBIS_TESTS=OFF -DORBIS_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)

run: build
	@./build/orbisdisk

test-plain: build
	@cd build && ctest --output-on-failure -j $(JOBS)

test-san: build-san
	@cd build-san && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

fuzz-smoke: build-fuzz
	@sh tools/fuzz-smoke.sh build-fuzz $(FUZZ_SECONDS)

test: test-plain test-san fuzz-smoke

bench: build
	@for b in build/*_bench; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build build-san build-fuzz
