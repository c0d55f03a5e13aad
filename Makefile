# Set-up, build and tests on a Debian machine. Every target first installs what is missing.
BUILD ?= build
CMAKE_FLAGS ?=
# The sanitizer build: clang with AddressSanitizer, UndefinedBehaviorSanitizer and the fuzz targets.
SANITIZE_BUILD ?= build-asan
FUZZ_SECONDS ?= 60
FUZZ_CORPUS ?= $(SANITIZE_BUILD)/fuzz/corpus-found

.PHONY: deps configure build run package test sanitize-build fuzz test-big test-load bench clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	@bash scripts/run.sh $(BUILD)

# The Debian package: $(BUILD)/plexaroute_<version>_<architecture>.deb
package: build
	@cmake --build $(BUILD) --target package

# The tests, then once more the Qt-free ones under the sanitizers, with a short fuzz run, then the
# Debian package checked with lintian and used from an unpacked copy.
test: build sanitize-build package
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2
	@cd $(SANITIZE_BUILD) && ctest --output-on-failure -j 2
	@bash tests/package/check-package.sh $(BUILD)

sanitize-build: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DPLEXAROUTE_WITH_GUI=OFF -DPLEXAROUTE_SANITIZERS=address,undefined -DPLEXAROUTE_FUZZ=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD)

# Fuzzes the flattener for FUZZ_SECONDS; what it finds is kept in FUZZ_CORPUS for the next run.
fuzz: sanitize-build
	@fuzz/run_fuzzer.sh $(SANITIZE_BUILD)/bin/fuzz_flattener $(FUZZ_SECONDS) fuzz/corpus $(FUZZ_CORPUS)

# Files of a GiB and more, generated on the fly and removed afterwards (not in CI).
test-big: build
	@cd $(BUILD) && PLEXAROUTE_BIG_TESTS=1 ctest --output-on-failure -L big

# kml2csv -j 2 over many files and over large ones against -j 1 (not in CI).
test-load: build
	@bash tests/load/run.sh $(BUILD)

bench: build
	@bash bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
