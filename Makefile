# Set-up commands: `make solve`, `make test` and `make install`.
IN ?= levels/sample.txt
OUT ?= report.txt
TIME ?=
SANITIZE ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Targets to build instead of all (e.g. TARGET=boxsolver or TARGET="boxsolver driver_tests").
TARGET ?=
# CPU level of the build (-march value, default x86-64-v2; baseline for any x86-64).
CPU ?=
# Where `make install` puts the programs, the library, its header and its CMake package.
PREFIX ?= /usr/local

comma := ,
ifeq ($(SANITIZE),)
BUILD_DIR ?= build/release
BUILD_TYPE ?= Release
CMAKE_EXTRA ?=
else
BUILD_DIR ?= build/san-$(subst $(comma),-,$(SANITIZE))
BUILD_TYPE ?= RelWithDebInfo
# Sanitizer builds skip the benchmarks: they measure nothing there.
CMAKE_EXTRA ?= -DBX_BUILD_BENCH=OFF
endif

TIME_ARG := $(if $(TIME),-time $(TIME),)

# Fuzzing: libFuzzer needs clang; FUZZ_RUNS executions on a corpus seeded from
# the project's own levels.
FUZZ_CXX ?= clang++
FUZZ_DIR ?= build/fuzz
FUZZ_RUNS ?= 100000
FUZZ_SEEDS := fuzz/corpus tests/fixtures/hard tests/fixtures/levels levels

.PHONY: all configure build solve test install fuzz format clean

all: build

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DSANITIZE=$(SANITIZE) $(if $(CPU),-DBX_CPU_LEVEL=$(CPU),) $(CMAKE_EXTRA)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) $(if $(TARGET),--target $(TARGET),)

# Only the program and the library it links: the tests and the benchmarks are
# what `make build` and `make test` are for.
solve: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target boxsolver
	$(BUILD_DIR)/boxsolver -in $(IN) -out $(OUT) $(TIME_ARG)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Builds what is installed (not the tests) and installs it below PREFIX.
install: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target installed_parts
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

fuzz:
	cmake -S fuzz -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX)
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	mkdir -p $(FUZZ_DIR)/corpus
	$(FUZZ_DIR)/level_reader_fuzz -runs=$(FUZZ_RUNS) -max_len=16384 -dict=fuzz/level.dict \
		-artifact_prefix=$(FUZZ_DIR)/ -print_final_stats=1 \
		$(FUZZ_DIR)/corpus $(wildcard $(FUZZ_SEEDS))

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
