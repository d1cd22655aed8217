# A thin front over CMake.
BUILD ?= build
PREFIX ?= /usr/local
DESTDIR ?=
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all test demo bench install clean

all: $(BUILD)/Makefile
	cmake --build $(BUILD) --parallel $(JOBS)

$(BUILD)/Makefile: CMakeLists.txt tests/CMakeLists.txt
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)

# Both first make sure the machine has what they need (tools/setup.sh).
test:
	@tools/setup.sh test
	@$(MAKE) --no-print-directory all
	cd $(BUILD) && ctest --output-on-failure --parallel 2

demo:
	@tools/setup.sh demo
	@$(MAKE) --no-print-directory all
	@tools/demo.sh $(BUILD)

# Throughput in memory, then whole-process timings against copying the file.
bench: all
	@test -x $(BUILD)/bench/transcoder_bench || { echo "bench: install libbenchmark-dev and run make again" >&2; exit 1; }
	$(BUILD)/bench/transcoder_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only
	bench/compare.sh $(BUILD)

install: all
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)

# Hardening: each variant builds in a folder of its own.
.PHONY: sanitize memcheck tidy fuzz clean-variants

tidy:
	cmake -S . -B build-tidy -DTAVLON_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
	clang-tidy -p build-tidy --quiet src/*.cpp

# The whole suite with ASan and UBSan; any report fails the run.
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g
sanitize:
	cmake -S . -B build-sanitize "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS)"
	cmake --build build-sanitize --parallel $(JOBS)
	cd build-sanitize && ctest --output-on-failure --parallel 2

# The whole-program tests with every run of tavlon under valgrind memcheck.
MEMCHECK = valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=all \
    --suppressions=$(CURDIR)/tests/valgrind.supp
memcheck: all
	cd $(BUILD) && TAVLON_WRAPPER="$(MEMCHECK)" ctest --output-on-failure --parallel 2 -L program

clean: clean-variants
clean-variants:
	rm -rf build-tidy build-fuzz build-sanitize

# libFuzzer with clang; new inputs go to build-fuzz/corpus, findings to build-fuzz/.
FUZZ_SECONDS ?= 60
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -g
fuzz:
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DTAVLON_FUZZER=ON "-DCMAKE_CXX_FLAGS=$(FUZZ_FLAGS)"
	cmake --build build-fuzz --parallel $(JOBS) --target transcoder_fuzzer
	mkdir -p build-fuzz/corpus
	build-fuzz/fuzz/transcoder_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/ build-fuzz/corpus fuzz/corpus

# The suite once with each scan kernel forced (those the processor lacks
# are skipped); the LaTeX pipelines and the installation run in make test.
KERNELS = words sse2 avx2
.PHONY: test-kernels
test-kernels: all
	@for kernel in $(KERNELS); do \
	    echo "== scan kernel $$kernel"; \
	    (cd $(BUILD) && TAVLON_KERNEL=$$kernel ctest --output-on-failure --parallel 2 -E '^(pipeline|man_page|install)') || exit 1; \
	done
