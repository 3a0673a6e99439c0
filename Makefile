# Wrappers around CMake. `make run` and `make test` install what is missing first.
PRESET ?= dev
BUILD_DIR ?= build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: deps configure build test run bench fuzz clean format screenshots

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then cmake --preset $(PRESET) -B $(BUILD_DIR); fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest -j $(JOBS) --output-on-failure --timeout 300

run: build
	@scripts/run-dev

# Every page, dialog and control gallery in English and French, at the window's default and
# minimum sizes, as PNG files: the galleries of the widget tests, and the pages inside an open
# vault as the composed program shows them. The offscreen screen is made larger than the window,
# so that menus open where they would on a desktop.
SCREENSHOT_PROGRAMS = tests/gui/test_gui tests/app/test_app
screenshots: build
	@rm -rf build/screenshots && mkdir -p build/screenshots
	@for program in $(SCREENSHOT_PROGRAMS); do \
		KELVARO_SCREENSHOT_DIR=$(CURDIR)/build/screenshots \
		QT_QPA_PLATFORM=offscreen:configfile=$(CURDIR)/tests/gui/screenshots/offscreen_screen.json \
		$(BUILD_DIR)/$$program --gtest_filter='Screenshots.*' || exit 1; \
	done
	@ls build/screenshots

# Every benchmark; any that fails (zxcvbn_bench when the estimates changed) fails the run.
bench:
	@$(MAKE) build PRESET=bench
	@for b in build/bench/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done

# Each fuzz target for SECONDS seconds (clang, sanitizers; see tests/fuzz/).
SECONDS ?= 60
fuzz:
	@scripts/install-deps
	@if [ ! -f build/fuzz/build.ninja ]; then cmake --preset fuzz -B build/fuzz; fi
	cmake --build build/fuzz -j $(JOBS) --target fuzz_targets
	@tests/fuzz/run-fuzzers build/fuzz $(SECONDS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
