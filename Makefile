# The two commands users rely on: `make test` and (once the server runs) `make demo`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# The demo's back end: OLEDB (the SQL tables) or BOI (the ERP's business objects).
BACKEND ?= OLEDB
CMAKE_FLAGS ?=

.PHONY: all deps configure build test test-asan test-tsan sanitizer-reports bench demo snapshots clean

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
# each built in a folder of its own. Every process's reports go to BUILD_DIR/sanitizer-reports/, the
# servers the tests start included (their standard error goes with their temporary home): a report
# fails its test, and any report left there fails the run. The thread sanitizer leaves out the C
# library calls of the libraries that are not built with it (ignore_noninstrumented_modules, see
# scripts/tsan.supp), never our own code that they call; the leak sanitizer reads the suppressions
# of scripts/lsan.supp (what the rules engine, never torn down, holds at the end). The rules
# engine gives each thread it attaches a signal stack of its own, which the address sanitizer would
# try to unmap as its own at the thread's end: it keeps to the thread's stack (use_sigaltstack=0).
ASAN_BUILD_DIR ?= build-asan
TSAN_BUILD_DIR ?= build-tsan
SANITIZER_REPORTS = $(CURDIR)/$(BUILD_DIR)/sanitizer-reports

test-asan:
	rm -rf $(ASAN_BUILD_DIR)/sanitizer-reports && mkdir -p $(ASAN_BUILD_DIR)/sanitizer-reports
	ASAN_OPTIONS="log_path=$(CURDIR)/$(ASAN_BUILD_DIR)/sanitizer-reports/asan use_sigaltstack=0 $(ASAN_OPTIONS)" \
	LSAN_OPTIONS="suppressions=$(CURDIR)/scripts/lsan.supp print_suppressions=0 $(LSAN_OPTIONS)" \
	UBSAN_OPTIONS="print_stacktrace=1 log_path=$(CURDIR)/$(ASAN_BUILD_DIR)/sanitizer-reports/ubsan $(UBSAN_OPTIONS)" \
	  $(MAKE) test BUILD_DIR=$(ASAN_BUILD_DIR) CMAKE_FLAGS="$(CMAKE_FLAGS) -DPLANDECK_SANITIZE=ON"
	$(MAKE) sanitizer-reports BUILD_DIR=$(ASAN_BUILD_DIR)

test-tsan:
	rm -rf $(TSAN_BUILD_DIR)/sanitizer-reports && mkdir -p $(TSAN_BUILD_DIR)/sanitizer-reports
	TSAN_OPTIONS="suppressions=$(CURDIR)/scripts/tsan.supp ignore_noninstrumented_modules=1 log_path=$(CURDIR)/$(TSAN_BUILD_DIR)/sanitizer-reports/tsan $(TSAN_OPTIONS)" \
	  $(MAKE) test BUILD_DIR=$(TSAN_BUILD_DIR) CMAKE_FLAGS="$(CMAKE_FLAGS) -DPLANDECK_TSAN=ON"
	$(MAKE) sanitizer-reports BUILD_DIR=$(TSAN_BUILD_DIR)

# Fails, naming them, when a sanitizer run left reports.
sanitizer-reports:
	@if [ -n "$$(ls -A $(SANITIZER_REPORTS) 2>/dev/null)" ]; then \
	  echo "sanitizer reports in $(SANITIZER_REPORTS):"; ls $(SANITIZER_REPORTS); exit 1; fi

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
