# SPDX-License-Identifier: MIT
# A thin front to CMake: `make run` and `make check` install what is missing, build, and go.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all rundeps packagedeps alldeps build everything run check sanitize fuzz bench screenshot \
    install uninstall deb clean

all: build

# What each target needs installed, from the lists of scripts/deps.
rundeps:
	@sh scripts/deps run
packagedeps:
	@sh scripts/deps run package
alldeps:
	@sh scripts/deps run package test

# The program, lifeseed and the default seed, from the packages that running needs. The tests and
# the benchmark are left out unless asked for; a build folder that `make check` has set up keeps them.
build: rundeps
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

# The program reads life.bmp from the folder it starts in; the build tree holds the default seed.
run: build
	cd $(BUILD) && ./life

# All of it, the tests and the benchmark too, from every package they need: every test's need is
# turned on, so that a missing one fails here rather than leaving its tests out. (With GoogleTest
# alone, `cmake -S . -B build -DLIFE_TESTS=ON` builds what it can, and `ctest -L unit` runs that.)
TESTS = -DLIFE_TESTS=ON -DLIFE_TEST_SCREEN=ON -DLIFE_TEST_GOLLY=ON -DLIFE_TEST_VALGRIND=ON \
    -DLIFE_TEST_FUZZ=ON -DLIFE_TEST_PACKAGE=ON
everything: alldeps
	cmake -S . -B $(BUILD) $(TESTS)
	cmake --build $(BUILD) -j $(JOBS)

check: everything
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# All of it under AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of its own, and
# every test that can run so: not those under valgrind, which cannot run what ASan instruments, nor
# the fuzzing (its targets are their own sanitised build, its replay runs under valgrind), nor the
# package's (they build the package, not this).
SANITIZE_BUILD ?= $(BUILD)/sanitize
sanitize: export UBSAN_OPTIONS = print_stacktrace=1
sanitize: alldeps
	cmake -S . -B $(SANITIZE_BUILD) -DLIFE_SANITIZE=ON $(TESTS) -DLIFE_TEST_VALGRIND=OFF -DLIFE_TEST_FUZZ=OFF \
	    -DLIFE_TEST_PACKAGE=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# A longer fuzzing of the seed check and of lifeseed's readers than make check's, FUZZ_SECONDS
# each; their corpora, merged to what adds coverage, stay in the build tree.
FUZZ_SECONDS ?= 600
FUZZERS = $(BUILD)/tests/fuzzers
fuzz: everything
	tests/fuzz.sh $(FUZZERS)/bmp_fuzz $(BUILD)/tests/bmpseeds $(BUILD)/tests/bmpreplay $(BUILD)/tests/fuzz $(FUZZ_SECONDS)
	for fuzzer in $(FUZZERS)/pattern_fuzz_*; do \
	    reader=$${fuzzer##*/pattern_fuzz_}; \
	    tests/fuzz.sh $$fuzzer $(BUILD)/tests/patternseeds $(BUILD)/tests/patternreplay \
	        $(BUILD)/tests/fuzz-$$reader $(FUZZ_SECONDS) -rss_limit_mb=512 \
	        -malloc_limit_mb=$$([ $$reader = webp ] && echo 128 || echo 64) -timeout=2 || exit 1; \
	done

# The figures of doc/performance.md: 15 interleaved repetitions, pinned to one core.
BENCH_CPU ?= 0
BENCH_FLAGS = --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
bench: everything
	taskset -c $(BENCH_CPU) $(BUILD)/bench/sweep_bench $(BENCH_FLAGS)
	taskset -c $(BENCH_CPU) $(BUILD)/bench/step_bench $(BENCH_FLAGS)
	taskset -c $(BENCH_CPU) $(BUILD)/bench/future_bench $(BENCH_FLAGS)

# The README's pictures: the default seed, the R-pentomino alone and lifeseed's preview of it, and
# the photograph beside its seed, dithered, and the seed 300 generations on.
screenshot: everything
	$(BUILD)/tests/screenshot $(BUILD)/life.bmp doc/screenshot.png doc/animation.gif
	$(BUILD)/lifeseed -f -o $(BUILD)/pattern.bmp r-pentomino
	$(BUILD)/tests/screenshot $(BUILD)/pattern.bmp $(BUILD)/pattern.png doc/pattern.gif 300
	$(BUILD)/lifeseed -n -f --preview=doc/preview.gif r-pentomino
	$(BUILD)/tests/photograph $(BUILD)/photograph.jpg
	$(BUILD)/lifeseed -f -o $(BUILD)/photograph.bmp $(BUILD)/photograph.jpg:fit:dither
	$(BUILD)/tests/screenshot $(BUILD)/photograph.bmp $(BUILD)/photograph-300.png $(BUILD)/photograph.gif 300
	convert $(BUILD)/photograph.jpg -resize 320x240 $(BUILD)/photograph.bmp $(BUILD)/photograph-300.png \
	    -bordercolor white -border 4 +append -strip -define png:exclude-chunks=date,time doc/photograph.png

install: build
	cmake --install $(BUILD)

# Removes what the last `make install` from this build folder put down.
uninstall:
	cmake -P $(BUILD)/uninstall.cmake

# The .deb, built as Debian builds its packages: in a build folder of its own, with the flags that
# dpkg-buildflags gives (all its hardening, and this folder's path mapped out of the binaries), in
# Debian's layout for a game (the programs in /usr/games, their data in /usr/share/games), and with
# every time stamp the last commit's, so that one commit makes the same bytes wherever it is built.
# It lands in the build tree: apt-get install ./build/life_*.deb
DEB_BUILD ?= $(BUILD)/deb
deb: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
deb: export SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
deb: packagedeps
	@test -n "$$SOURCE_DATE_EPOCH" || { echo "make deb: no commit to date the package by; set SOURCE_DATE_EPOCH" >&2; exit 1; }
	cmake -S . -B $(DEB_BUILD) -DLIFE_TESTS=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
		-DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games \
		-DCMAKE_C_FLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
		-DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB -B $(abspath $(BUILD))

clean:
	rm -rf $(BUILD)
