# The two commands users rely on: `make test` and (once the server runs) `make demo`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# The demo's back end: OLEDB (the SQL tables) or BOI (the ERP's business objects).
BACKEND ?= OLEDB
CMAKE_FLAGS ?=

.PHONY: all deps configure build test test-asan test-tsan bench demo snapshots clean

all: build

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 300

# The whole suite under AddressSanitizer with UndefinedBehaviorSanitizer, and under ThreadSanitizer,
# each built in a folder of its own. The thread sanitizer reads the suppressions of
# scripts/tsan.supp (Qt's libraries, which it cannot see into); any report fails its test.
ASAN_BUILD_DIR ?= build-asan
TSAN_BUILD_DIR ?= build-tsan

test-asan:
	$(MAKE) test BUILD_DIR=$(ASAN_BUILD_DIR) CMAKE_FLAGS="$(CMAKE_FLAGS) -DPLANDECK_SANITIZE=ON"

test-tsan:
	TSAN_OPTIONS="suppressions=$(CURDIR)/scripts/tsan.supp $(TSAN_OPTIONS)" \
	  $(MAKE) test BUILD_DIR=$(TSAN_BUILD_DIR) CMAKE_FLAGS="$(CMAKE_FLAGS) -DPLANDECK_TSAN=ON"

# The board server on the demo plant: database, registration, start, connection, the documents of
# the boards, board date, end (scripts/demo); BACKEND=BOI on the business-object back end.
demo: build
	BACKEND=$(BACKEND) bash scripts/demo $(BUILD_DIR)

# Every window of the client as a picture, against the demo server: build/snapshots/<ClassName>.png.
snapshots: build
	ctest --test-dir $(BUILD_DIR) -R '^board_snapshots\.' --output-on-failure

bench: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	bash bench/run $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
