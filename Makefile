# The two commands: `make run` (the demo pool) and `make test` (every test).
MAKEFLAGS += --no-print-directory
BUILD ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DEMO_COPY ?= $(BUILD)/demo-pool

.PHONY: all run test unit-asan fuzz build deps install uninstall bench bench-outlook bench-what-if clean

all: build

deps:
	@tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target tournix tournix-pool

# Starts tournix on a fresh copy of demo/, so the demo never wears out.
run: build
	@rm -rf $(DEMO_COPY) && cp -R demo $(DEMO_COPY)
	@cd $(DEMO_COPY) && exec $(abspath $(BUILD))/tournix

test:
	@tools/install-deps.sh test
	cmake -S . -B $(BUILD) -DTOURNIX_TESTS_ENABLED=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory unit-asan

# The unit tests again with address and undefined-behaviour sanitizers.
unit-asan:
	cmake -S . -B $(BUILD_ASAN) -DTOURNIX_SANITIZE=ON -DTOURNIX_TESTS_ENABLED=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS seconds (clang, libFuzzer, sanitizers).
fuzz:
	BUILD_FUZZ=$(BUILD_FUZZ) tools/fuzz.sh $(FUZZ_SECONDS)

# The scale benchmark on generated pools of up to a million entries (about
# 1 GB of disk under build-bench/); BENCH_ARGS="--max 100000" for a quick run.
bench:
	@tools/install-deps.sh
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTOURNIX_TESTS_ENABLED=OFF >/dev/null
	cmake --build build-bench -j $(JOBS) --target tournix_bench tournix-pool
	build-bench/tournix_bench build-bench/data $(BENCH_ARGS)

# The outlook engine on generated pools: exact runs at 31 and 15 games left and
# a million simulated tournaments; BENCH_ARGS="--threads 2" to compare.
bench-outlook:
	@tools/install-deps.sh
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTOURNIX_TESTS_ENABLED=OFF >/dev/null
	cmake --build build-bench -j $(JOBS) --target tournix_outlook_bench
	build-bench/tournix_outlook_bench $(BENCH_ARGS)

# The site's what-if page over HTTP: 100 entries, 20 of 31 games fixed.
bench-what-if:
	@tools/install-deps.sh
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTOURNIX_TESTS_ENABLED=OFF >/dev/null
	cmake --build build-bench -j $(JOBS) --target tournix_what_if_bench
	build-bench/tournix_what_if_bench $(BENCH_ARGS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# Removes what the last install from $(BUILD) put there (its manifest), then
# the folders that the install made, where they are empty now.
uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "nothing was installed from $(BUILD)"; exit 1; }
	while IFS= read -r file || [ -n "$$file" ]; do rm -f -- "$$file"; done < $(BUILD)/install_manifest.txt
	if [ -f $(BUILD)/install_dirs.txt ]; then \
	  while IFS= read -r dir || [ -n "$$dir" ]; do rmdir -- "$$dir" 2>/dev/null || true; done < $(BUILD)/install_dirs.txt; \
	fi
	rm -f $(BUILD)/install_manifest.txt $(BUILD)/install_dirs.txt

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)
