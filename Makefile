# Set-up commands: `make solve` and `make test`.
IN ?= levels/sample.txt
OUT ?= report.txt
TIME ?=
SANITIZE ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

ifeq ($(SANITIZE),)
BUILD_DIR ?= build/release
BUILD_TYPE ?= Release
else
BUILD_DIR ?= build/san-$(subst $(comma),-,$(SANITIZE))
BUILD_TYPE ?= RelWithDebInfo
endif
comma := ,

TIME_ARG := $(if $(TIME),-time $(TIME),)

.PHONY: all build solve test format clean

all: build

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DSANITIZE=$(SANITIZE)
	cmake --build $(BUILD_DIR) -j $(JOBS)

solve: build
	$(BUILD_DIR)/boxsolver -in $(IN) -out $(OUT) $(TIME_ARG)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
