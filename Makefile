# A thin front to the CMake presets. `make` installs what building needs (as
# root, through apt) and builds the distributable tree into dist/;
# `make check` installs what the tests need as well, then builds and runs
# the host and sanitizer unit tests (a minute); `make test` builds and runs
# every tier (the `all` preset: tests/tiers); `make coverage` prints the
# unit tests' line coverage of src/; `make install` copies dist/ and the
# tool under PREFIX, `make uninstall` removes them again.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 180
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps test-deps dist install uninstall check test coverage bench fuzz format format-check \
  tidy clean

all: dist

# The two package lists are in tools/install-deps.sh.
deps:
	@tools/install-deps.sh build

test-deps:
	@tools/install-deps.sh test

# Kept: make would otherwise delete them as intermediates.
.PRECIOUS: build/%/build.ninja build/dist/%/build.ninja

# dist/ is built in folders of its own without the unit tests, so that it
# needs the compilers only; the presets' own folders carry the tests.
build/dist/%/build.ninja: | deps
	cmake --preset $* -B build/dist/$* -DVORNELIX_TESTS=OFF >build-dist-$*.log 2>&1 || \
	  { cat build-dist-$*.log; rm -f build-dist-$*.log; exit 1; }
	@rm -f build-dist-$*.log

dist-build-%: build/dist/%/build.ninja
	cmake --build build/dist/$* -j $(JOBS)

build/%/build.ninja: | test-deps
	cmake --preset $* >build-$*.log 2>&1 || { cat build-$*.log; rm -f build-$*.log; exit 1; }
	@rm -f build-$*.log

build-%: build/%/build.ninja
	cmake --build --preset $* -j $(JOBS)

dist: dist-build-mingw32 dist-build-mingw64 dist-build-host
	VORNELIX_MINGW32_BUILD=build/dist/mingw32 VORNELIX_MINGW64_BUILD=build/dist/mingw64 \
	  tools/make-dist.sh

install: dist
	PREFIX="$(PREFIX)" DESTDIR="$(DESTDIR)" tools/install.sh

# Takes the PREFIX and DESTDIR of the install; removes what it put there.
uninstall:
	PREFIX="$(PREFIX)" DESTDIR="$(DESTDIR)" tools/uninstall.sh

# Both presets run even when the first fails.
check: build-host build-asan
	@status=0; for preset in host asan; do \
	  ctest --preset $$preset -L unit -j $(JOBS) || status=1; done; exit $$status

# One ctest run: each preset's ctest, then each tests/*/suite.sh, one at a
# time with JOBS cores each; `ctest --preset all -L LABEL` runs one tier.
test: test-deps
	cmake --preset all >/dev/null
	JOBS=$(JOBS) ctest --preset all

# Counts from an earlier run would add to this one's.
coverage: build-coverage
	find build/coverage -name '*.gcda' -delete
	ctest --preset coverage -j $(JOBS)
	mkdir -p build/coverage/html
	gcovr --root . --filter src/ --txt - --html-details build/coverage/html/index.html \
	  --print-summary build/coverage

bench: build-bench
	bench/run.sh build/bench

fuzz: build-fuzz
	fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check:
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

tidy: build-tidy

clean:
	rm -rf build dist
