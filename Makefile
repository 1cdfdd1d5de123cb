# SPDX-License-Identifier: MIT
# A thin front to CMake: `make run` and `make check` install what is missing, build, and go.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run check fuzz bench screenshot install deb clean

all: build

deps:
	@sh scripts/deps

build: deps
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

# The program reads life.bmp from the folder it starts in; the build tree holds the default seed.
run: build
	cd $(BUILD) && ./life

check: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# A longer fuzzing of the seed check and of lifeseed's readers than make check's, FUZZ_SECONDS
# each; their corpora grow in the build tree.
FUZZ_SECONDS ?= 600
fuzz: build
	tests/fuzz.sh $(BUILD)/tests/bmp_fuzz $(BUILD)/tests/bmpseeds $(BUILD)/tests/bmpreplay $(BUILD)/tests/fuzz $(FUZZ_SECONDS)
	for reader in rle plaintext life105 life106 macrocell gzip apgcode png sniffing; do \
	    tests/fuzz.sh $(BUILD)/tests/pattern_fuzz_$$reader $(BUILD)/tests/patternseeds $(BUILD)/tests/patternreplay \
	        $(BUILD)/tests/fuzz-$$reader $(FUZZ_SECONDS) -rss_limit_mb=512 -malloc_limit_mb=64 -timeout=2 || exit 1; \
	done

bench: build
	$(BUILD)/bench/sweep_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

screenshot: build
	$(BUILD)/tests/screenshot $(BUILD)/life.bmp doc/screenshot.png

install: build
	cmake --install $(BUILD)

# A .deb of it all, in the build tree: apt-get install ./build/life_*.deb
deb: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
