# The two everyday commands: `make run` builds and shows the demo, `make test` builds and runs
# every test. The other targets are what CI uses.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
PREFIX ?= /usr/local

# CMake options the target adds before CMAKE_FLAGS (so that CMAKE_FLAGS can override them).
CONFIGURE ?=
TEST_OPTIONS = -DCORVIL_TESTS=ON -DCORVIL_BENCH=ON

.PHONY: all setup build run test asan-test fuzz-ci tidy format-check bench clean install uninstall deb deps tsan-test

all: build

# The Debian packages the build and the tests need, installed when missing (tools/setup.sh).
setup:
	bash tools/setup.sh

build:
	cmake -S . -B $(BUILD) -G Ninja $(CONFIGURE) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: setup
	$(MAKE) build
	@if [ -x $(BUILD)/corvil ] && [ -f $(BUILD)/examples/demo.hls ]; then \
	  cd $(BUILD)/examples && ../corvil demo.hls; \
	elif [ -x $(BUILD)/runview ] && [ -f $(BUILD)/examples/demo.hlp ]; then \
	  $(BUILD)/runview $(BUILD)/examples/demo.hlp; \
	else \
	  $(BUILD)/keyview; \
	fi

test: setup
	$(MAKE) build CONFIGURE="$(TEST_OPTIONS)"
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The same tests built with clang under AddressSanitizer and UndefinedBehaviorSanitizer.
asan-test:
	CC=clang CXX=clang++ $(MAKE) test BUILD=build-asan \
	  CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DCORVIL_SANITIZE=ON -DCORVIL_BENCH=OFF"

# The compiles at once on two threads (and the other tests of the compile call) under
# ThreadSanitizer, built with clang in build-tsan/.
tsan-test:
	CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCORVIL_BENCH=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
	cmake --build build-tsan -j $(JOBS) --target compiler_tests
	TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/compiler_tests --gtest_filter='CompileTest.*'

# Fuzz targets for a short run each, replaying the committed corpora first.
fuzz-ci:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCORVIL_FUZZ=ON -DCORVIL_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)
	bash fuzz/run.sh build-fuzz $${FUZZ_SECONDS:-60}

# clang-tidy with the checks of .clang-tidy over our own sources, on the build's compile database;
# any finding fails. The fuzz targets are left out: they compile only in the clang fuzzing build.
TIDY_DIRS = platform console format viewer editor compiler author live lsp runview tools tests bench
CLANG_TIDY ?= clang-tidy
# Each file's findings are printed in one piece, without the compiler's count of suppressed
# warnings; the compile database is g++'s, so clang is told to pass over g++-only warning flags.
tidy:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	git ls-files -- $(foreach dir,$(TIDY_DIRS),'$(dir)/*.cpp') | xargs -P $(JOBS) -n 1 sh -c \
	  'found=$$($(CLANG_TIDY) -p $(BUILD) --quiet --extra-arg=-Wno-unknown-warning-option "$$0" 2>&1); \
	   status=$$?; printf "%s\n" "$$found" | grep -v -e "^$$" -e "^[0-9]* warnings\? generated\.$$"; \
	   exit $$status'

# Every tracked C++ file against .clang-format, changing nothing.
CLANG_FORMAT ?= clang-format
format-check:
	git ls-files -- '*.cpp' '*.h' | xargs $(CLANG_FORMAT) --dry-run --Werror

# Installing: `make install` puts the kit under PREFIX (programs in bin/, stripped; the on-line
# help and the demo in share/corvil/, man pages, README, bash completions), staged below DESTDIR
# when that is set; `make uninstall` with the same PREFIX and DESTDIR removes it again. The
# prefix is given to the install step only, so that changing it rebuilds nothing. `make deb`
# builds the Debian package (installed under /usr) in $(BUILD)/. A build made by a user and
# installed by root (`make`, then `sudo make install`) is brought up to date as its owner:
# nothing in $(BUILD) is configured, built or left behind by root.
as_build_owner = if [ "$$(id -u)" = 0 ] && [ -d $(BUILD) ] && [ "$$(stat -c %u $(BUILD))" != 0 ]; \
	  then setpriv --reuid=$$(stat -c %u $(BUILD)) --regid=$$(stat -c %g $(BUILD)) --clear-groups \
	    env HOME="$$(getent passwd $$(stat -c %u $(BUILD)) | cut -d: -f6)" $(1); \
	  else $(1); fi
# An existing build is brought up to date (configured again only when CMake sees a need); a new
# one made for installing has no tests or benchmarks.
install_build = if [ -f $(BUILD)/CMakeCache.txt ]; then \
	  $(call as_build_owner,cmake --build $(BUILD) -j $(JOBS)); \
	else $(MAKE) build CONFIGURE="-DCORVIL_TESTS=OFF -DCORVIL_BENCH=OFF"; fi
# cmake --install writes its list of installed files into the build: it stays the owner's.
give_back = if [ "$$(id -u)" = 0 ] && [ -f $(BUILD)/install_manifest.txt ]; then \
	  chown "$$(stat -c %u:%g $(BUILD))" $(BUILD)/install_manifest.txt; fi

install:
	@$(install_build)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip
	@$(give_back)

uninstall:
	@$(install_build)
	DESTDIR="$(DESTDIR)" cmake -DCORVIL_BUILD_DIR="$(abspath $(BUILD))" -DCORVIL_PREFIX="$(PREFIX)" \
	  -P cmake/uninstall.cmake

deb:
	@$(install_build)
	@$(call as_build_owner,sh -c 'cd $(BUILD) && cpack -G DEB')

bench: build
	bash bench/run.sh $(BUILD)

# The dependency graph of the libraries and programs as text, checked to point down the layers.
deps: build
	bash tools/deps_graph.sh $(BUILD)

clean:
	rm -rf build build-asan build-fuzz
