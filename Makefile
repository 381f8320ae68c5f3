# Two commands do everything on a fresh Debian 12 machine: `./build.sh run` and `./build.sh test`
# (build.sh installs make when it is missing, then runs the target of the same name here).
BUILD     ?= build
SAN_BUILD ?= build-san
PKG_BUILD ?= build-pkg
JOBS      ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: all deps build run run-sheet test test-plain test-san format-check bench fuzz fuzz-long \
	fuzz-build soak package clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/app/velmora

# The test-sheet window; FILE=path opens a sheet.
run-sheet: build
	./$(BUILD)/app/velmora-sheet $(FILE)

test: deps test-plain test-san format-check

test-plain:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARNINGS_AS_ERRORS=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-san:
	cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DWARNINGS_AS_ERRORS=ON \
	  -DENABLE_SANITIZERS=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# Every C++ file of the tree, found without git (a fresh machine has none); build folders and
# hidden ones are left out. Finding no file means the check looked in the wrong place: that fails.
format-check:
	@files=$$(find . \( -path './build*' -o -path './out' -o -path './.*' \) -prune -o \
	    -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort); \
	if [ -z "$$files" ]; then echo "format-check: no C++ files found to check" >&2; exit 1; fi; \
	echo "format-check: $$(echo "$$files" | wc -l) files"; \
	echo "$$files" | xargs -d '\n' clang-format --dry-run -Werror

bench: deps
	cmake -S . -B build-bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON \
	  -DBUILD_TESTING=OFF
	cmake --build build-bench -j $(JOBS)
	cmake --build build-bench --target run-benchmarks

# Random input to the windows for SOAK_MINUTES (default 10); SOAK_SEED repeats a run. Not part
# of test: it runs for minutes and measures memory.
soak: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target soak
	cmake --build $(BUILD) --target run-soak

# Every fuzzer for FUZZ_SECONDS each, one after another; fuzz-long runs each for FUZZ_RUNS inputs.
FUZZ_SECONDS ?= 60
FUZZ_RUNS    ?= 10000000

fuzz-build:
	@scripts/install-deps clang libclang-rt-14-dev
	CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBUILD_FUZZERS=ON -DBUILD_TESTING=OFF -DBUILD_UI=OFF \
	  -Dfuzz_seconds=$(FUZZ_SECONDS) -Dfuzz_long_runs=$(FUZZ_RUNS)
	cmake --build build-fuzz -j $(JOBS)

fuzz: fuzz-build
	cmake --build build-fuzz --target run-fuzzers

fuzz-long: fuzz-build
	cmake --build build-fuzz --target run-fuzzers-long

# A Debian package of a Release build: the programs, the menu entry, the icons, the manual page.
package: deps
	cmake -S . -B $(PKG_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(PKG_BUILD) -j $(JOBS)
	rm -f $(PKG_BUILD)/*.deb
	cpack --config $(PKG_BUILD)/CPackConfig.cmake -B $(PKG_BUILD)
	@echo "Package: $$(ls $(PKG_BUILD)/*.deb)"

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(PKG_BUILD) build-bench build-fuzz
