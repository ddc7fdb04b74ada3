# Thin wrapper over CMake: `make play` builds and starts the game,
# `make test` sets up what the tests need, then builds and runs them all.
# Each target sets up only what it uses (tools/setup.sh).
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
VERSION := $(shell sh tools/version.sh)
SETUP = bash tools/setup.sh

.PHONY: all build configure play test check clean

all: build

configure:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

# The game alone, built quietly: its output shows only when it fails, so
# that the title screen is the first thing a player sees.
play:
	@$(SETUP) play
	@log=$$(mktemp) && trap 'rm -f "$$log"' EXIT && \
	  echo "Building the game in $(BUILD_DIR)/ ..." && \
	  { cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >"$$log" 2>&1 && \
	    cmake --build $(BUILD_DIR) -j $(JOBS) --target eskerwyn \
	      >>"$$log" 2>&1 || { cat "$$log"; exit 1; }; }
	@./$(BUILD_DIR)/src/eskerwyn

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The suite of one build: its ctest cases (package and terminal included).
check:
	@$(SETUP) check
	$(MAKE) --no-print-directory build
	@bash tools/ctest.sh $(BUILD_DIR) $(JOBS)

# Every test: the suite, the Windows build under wine, the page in
# Chromium, Firefox and WebKit, then a line for each.  Everything is set up once,
# first.
test:
	@$(SETUP) check windows web-test
	@bash tools/test-all.sh BUILD_DIR=$(BUILD_DIR) CMAKE_FLAGS="$(CMAKE_FLAGS)"

# Every folder the build makes; distclean also what set-up fetched.
.PHONY: distclean
clean:
	@rm -rf build build-* $(BUILD_DIR) $(FUZZ_DIR) $(WINDOWS_DIR) \
	  $(WEB_DIR) $(BENCH_DIR) dist

distclean: clean
	@rm -rf web/node_modules

# Fuzz the whole input stream for FUZZ_SECONDS (clang and libFuzzer).
# New inputs collect in $(FUZZ_DIR)/corpus; the transcripts are the seeds.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_MAX_LEN ?= 512

.PHONY: fuzz
fuzz:
	@$(SETUP) fuzz
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ \
	  -DESKERWYN_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	mkdir -p $(FUZZ_DIR)/corpus
	$(FUZZ_DIR)/fuzz/eskerwyn_fuzz -max_total_time=$(FUZZ_SECONDS) \
	  -max_len=$(FUZZ_MAX_LEN) -timeout=10 -print_final_stats=1 \
	  -artifact_prefix=$(FUZZ_DIR)/ $(FUZZ_DIR)/corpus tests/transcripts

# Random keystrokes at a pseudo-terminal (the suite runs it briefly).
PTY_FUZZ_SECONDS ?= 600

.PHONY: pty-fuzz
pty-fuzz: build
	./$(BUILD_DIR)/tests/pty_fuzz $(PTY_FUZZ_SECONDS)

# The game against a floor that makes the same writes: instructions, wall
# time and memory, as ratios.
BENCH_DIR ?= build-bench

.PHONY: bench
bench:
	@$(SETUP) bench
	bash bench/bench.sh $(BENCH_DIR) $(CMAKE_FLAGS)

# The Windows build, cross-compiled with mingw-w64 as a release without
# debug information, and its transcripts played under wine.
WINDOWS_DIR ?= build-windows

.PHONY: windows windows-test
windows:
	@$(SETUP) windows
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DESKERWYN_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

windows-test: windows
	bash tests/windows_transcripts.sh $(WINDOWS_DIR)/src/eskerwyn.exe tests

# The Debian package, built by dpkg-buildpackage from debian/.
.PHONY: deb release release-check
deb:
	@$(SETUP) check
	bash tools/build-deb.sh $(BUILD_DIR)-deb

# Every download in dist/: source, .deb, Windows and Linux archives, sums.
release:
	@$(SETUP) release
	bash tools/release.sh

# The release built twice, varied, compared file by file; dist/ as above.
release-check:
	@$(SETUP) release
	bash tools/release-check.sh

# The browser build: the game as one JavaScript file with its wasm inside,
# and the page around it (web/site/), in $(WEB_DIR)/site.
WEB_DIR ?= build-web
WEB_PORT ?= 8080
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs

.PHONY: web web-serve web-test web-node-test web-bench
web:
	@$(SETUP) web
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_DIR) \
	  -DCMAKE_BUILD_TYPE=MinSizeRel -DESKERWYN_TESTS=OFF $(CMAKE_FLAGS)
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_DIR) -j $(JOBS)
	$(EMSCRIPTEN_ENV) node web/build-site.mjs $(WEB_DIR)/site \
	  $(WEB_DIR)/src/eskerwyn.js $(VERSION)

web-serve: web
	node web/serve.mjs $(WEB_DIR)/site $(WEB_PORT)

# The browsers' home and caches in a scratch folder, removed however the
# run ends; a run past its bound fails, naming what was still running.
WEB_TEST_SECONDS ?= 2400
web-test:
	@$(SETUP) web-test
	@$(MAKE) --no-print-directory web
	@bash tools/web-test.sh $(abspath $(WEB_DIR))/site \
	  $(abspath tests/transcripts) $(WEB_TEST_SECONDS)

# The page's tests that need no browser: the game module, the icon, the
# server, the page's own rules.
web-node-test:
	@$(SETUP) web-node
	@$(MAKE) --no-print-directory web
	@cd web && ESKERWYN_SITE=$(abspath $(WEB_DIR))/site \
	  ESKERWYN_TRANSCRIPTS=$(abspath tests/transcripts) \
	  node --test test/wasm.test.mjs test/icon.test.mjs test/server.test.mjs \
	    test/rules.test.mjs

web-bench:
	@$(SETUP) web-test
	@$(MAKE) --no-print-directory web
	node web/bench.mjs $(WEB_DIR)/site
