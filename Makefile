# TAVRO: build, test, fuzz, benchmark and play.
# Every target installs the Debian packages it needs first (apt-get).
# fuzz/NAME.options holds extra libFuzzer flags for target NAME (e.g. -max_len).

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60

DEPS = cmake ninja-build g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
       libpng-dev libssl-dev nlohmann-json3-dev libcli11-dev libsdl2-dev clang imagemagick

.PHONY: all deps build test asan fuzz bench play clean format

all: build

deps:
	@missing=$$(for p in $(DEPS); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "installing:" $$missing; \
	    sudo=$$( [ "$$(id -u)" -eq 0 ] || echo sudo ); \
	    $$sudo apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -qq --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) asan

asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRO_SANITIZE=ON -DTAVRO_SDL=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_FUZZ=ON \
	    -DTAVRO_SDL=OFF -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for f in $(FUZZ_BUILD)/bin/fuzz_*; do \
	    name=$$(basename $$f); mkdir -p fuzz-out/$$name; \
	    echo "== $$name ($(FUZZ_SECONDS) s)"; \
	    seeds=; [ -d fuzz/corpus/$$name ] && seeds=fuzz/corpus/$$name; \
	    opts=$$(cat fuzz/$$name.options 2>/dev/null); \
	    $$f -max_total_time=$(FUZZ_SECONDS) -timeout=10 $$opts fuzz-out/$$name $$seeds > fuzz-out/$$name.log 2>&1 \
	        || { tail -40 fuzz-out/$$name.log; exit 1; }; tail -2 fuzz-out/$$name.log; \
	done

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRO_SDL=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target tavro_bench
	$(BENCH_BUILD)/bin/tavro_bench $(BENCH_ARGS)

play: build
	@echo "The desktop window is not built yet; 'make play' will start the bundled demo in it once it is."
	@echo "Meanwhile build/bin/tavro --headless plays packages without a window (docs/tavro.md)."

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
