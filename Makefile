# The two entry points: `make run` builds and starts the program, `make test`
# builds and runs every test. Both install missing Debian packages first.
BUILD_DIR := build
export CCACHE_DIR ?= /var/cache/tonvia64-ccache
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: run test build deps

deps:
	@Tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/Source/tonvia64

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $$(nproc)
