# make run   installs what is missing, builds and runs the intro
# make test  installs what is missing, builds with sanitizers and runs every test
# make web   installs emscripten and builds the web page into build-web/
JOBS ?= $(shell nproc)
BUILD ?= build
TEST_BUILD ?= build-test
SMALL_BUILD ?= build-small

.PHONY: run test deps test-deps build build-test build-small bench fuzz memcheck package readme-test web web-test web-bench clean

deps:
	./tools/install-deps.sh run

test-deps:
	./tools/install-deps.sh test

# The first configure leaves the tests and benchmarks out, since the intro is
# all this target builds; a build folder already configured with them (the
# font's and the song's tools want them) keeps them.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release \
	  $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DVEXIL_BUILD_TESTS=OFF -DVEXIL_BUILD_BENCH=OFF)
	cmake --build $(BUILD) -j $(JOBS) --target vexil

# The intro's no-card message is all a machine without a sound output shows;
# the line after it tells how to go on. tee keeps the intro's output live and
# ignores Ctrl+C, which the intro answers with its farewell.
NO_CARD_MESSAGE = no adlib compatible sound card found
run: SHELL = /bin/bash
run: build
	@set -o pipefail; $(BUILD)/src/vexil $(ARGS) | tee -i $(BUILD)/last-run.txt; status=$$?; \
	  if grep -q "$(NO_CARD_MESSAGE)" $(BUILD)/last-run.txt; then \
	    echo "make: no sound output here; 'make run ARGS=N' runs the intro without the sound-card check" >&2; \
	  fi; exit $$status

build-test: test-deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVEXIL_WERROR=ON -DVEXIL_SANITIZE=address,undefined -DVEXIL_BUILD_BENCH=OFF
	cmake --build $(TEST_BUILD) -j $(JOBS)

# The smallest vexil: the virtual machine alone, without SDL2 or FFmpeg.
build-small: deps
	cmake -S . -B $(SMALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DVEXIL_WERROR=ON -DVEXIL_BUILD_BENCH=OFF \
	  -DVEXIL_DESKTOP=OFF -DVEXIL_RECORDING=OFF
	cmake --build $(SMALL_BUILD) -j $(JOBS)

test: build-test build-small
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	@if ldd $(SMALL_BUILD)/src/vexil | grep -E 'libSDL2|libav|libsw'; then \
	  echo "the smallest vexil links SDL2 or FFmpeg"; exit 1; fi
	cd $(SMALL_BUILD) && ctest --output-on-failure -j $(JOBS) -E UnderThreadSanitizer
	$(MAKE) fuzz
	$(MAKE) memcheck
	$(MAKE) web-test
	$(MAKE) package
	$(MAKE) readme-test

# valgrind's memcheck over a short whole headless run of the plain build.
memcheck: build
	valgrind --quiet --error-exitcode=3 --leak-check=full --errors-for-leak-kinds=definite,indirect \
	  $(BUILD)/src/vexil --headless --keys=300,400 >/dev/null
	@echo "memcheck: no errors, no leaks"

# Every shell block of the README, as written, in a scratch copy of the checkout.
readme-test: test-deps
	JOBS=$(JOBS) ./tests/readme/run_blocks.sh

# The Debian package of the plain build, checked (lintian, metainfo, contents).
package: test-deps build
	./tools/check-package.sh $(BUILD)

# Each libFuzzer target for a bounded time (FUZZ_SECONDS) over its kept corpus.
fuzz: test-deps
	FUZZ_SECONDS=$${FUZZ_SECONDS:-30} JOBS=$(JOBS) ./tools/run-fuzzers.sh

# The intro as a web page: build-web/index.html and what it loads.
web:
	JOBS=$(JOBS) ./tools/web/build.sh

# The page in headless chromium against the native virtual machine.
web-test: build
	./tests/web/run.sh $(BUILD)/src/vexil

# The page in real time for 3 minutes: size, first frame, CPU, and per minute
# the animation-frame callbacks, pictures and CPU, which must stay flat.
web-bench: web
	/usr/bin/python3 bench/web_page.py --page build-web --seconds 180 --window 60

bench: test-deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS) --target vexil_bench
	build-bench/bench/vexil_bench

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(SMALL_BUILD) build-bench build-fuzz build-web
