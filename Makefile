# A thin front to the CMake presets. `make` installs what is missing (as
# root, through apt) and builds the distributable tree into dist/;
# `make test` builds and runs every test suite.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 180

.PHONY: all deps dist test bench fuzz format format-check tidy clean

all: dist

deps:
	@tools/install-deps.sh

# Kept: make would otherwise delete it as an intermediate of build-%.
.PRECIOUS: build/%/build.ninja

build/%/build.ninja: | deps
	cmake --preset $* >build-$*.log 2>&1 || { cat build-$*.log; rm -f build-$*.log; exit 1; }
	@rm -f build-$*.log

build-%: build/%/build.ninja
	cmake --build --preset $* -j $(JOBS)

dist: build-mingw32 build-mingw64 build-host
	tools/make-dist.sh

test: deps
	tools/run-tests.sh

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
