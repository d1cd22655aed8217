# A thin front over CMake.
BUILD ?= build
PREFIX ?=
DESTDIR ?=
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

# Stops a target whose tool is missing, naming the Debian package that has it.
need = @command -v $(1) >/dev/null || { echo "make $@: $(1) is missing: install the Debian package $(2)" >&2; exit 1; }

.PHONY: all test demo bench install clean

# A folder that lacked GoogleTest is configured again, in case it came since.
all: $(BUILD)/CMakeCache.txt
	@! grep -q '^TAVLON_TESTS_NEED:INTERNAL=.' $< || cmake $(BUILD) >/dev/null
	cmake --build $(BUILD) --parallel $(JOBS)

# Configured once: cmake --build configures again when CMake's files change,
# and keeps the generator and install prefix the folder was made with.
$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(if $(PREFIX),-DCMAKE_INSTALL_PREFIX=$(PREFIX)) $(CMAKE_FLAGS)

# Both first make sure the machine has what they need (tools/setup.sh).
test:
	@tools/setup.sh test
	@$(MAKE) --no-print-directory all
	tests/run_ctest.sh $(BUILD) --output-on-failure --parallel 2

# The demo builds only the programs it runs, not the tests.
demo:
	@tools/setup.sh demo
	@[ -f $(BUILD)/CMakeCache.txt ] || $(MAKE) --no-print-directory $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --parallel $(JOBS) --target tavlon tavlon-makeindex to_utf8
	@tools/demo.sh $(BUILD)

# Throughput in memory, whole-process timings against copying the file, then
# tavlon-makeindex against upmendex and the makeindex ways, then at 5,000 to
# 500,000 distinct keys, in UTF-8 and in escapes, beside makeindex and the
# floor (see the script for its variables).
bench: all
	@test -x $(BUILD)/bench/transcoder_bench || { echo "make bench: install the Debian packages libbenchmark-dev and libgtest-dev, then run make bench again" >&2; exit 1; }
	$(BUILD)/bench/transcoder_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only
	bench/compare.sh $(BUILD)
	bench/makeindex_compare.sh $(BUILD)

install: all
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf $(BUILD)

# Hardening: each variant builds in a folder of its own.
.PHONY: sanitize memcheck tidy tidy-windows fuzz clean-variants

tidy:
	$(call need,clang-tidy,clang-tidy)
	cmake -S . -B build-tidy -DTAVLON_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
	clang-tidy -p build-tidy --quiet $(filter-out %win32.cpp,$(wildcard src/*.cpp src/*/*.cpp))

# The Windows files, as clang sees them when it compiles for MinGW-w64.
MINGW_CXX_HEADERS = /usr/lib/gcc/x86_64-w64-mingw32/$(shell x86_64-w64-mingw32-g++-posix -dumpversion 2>/dev/null)/include/c++
tidy-windows:
	$(call need,clang-tidy,clang-tidy)
	$(call need,x86_64-w64-mingw32-g++-posix,g++-mingw-w64-x86-64-posix)
	cmake -S . -B build-tidy-windows --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=packaging/mingw-w64-x86_64.cmake \
	    -DTAVLON_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
	clang-tidy -p build-tidy-windows --quiet --extra-arg=--target=x86_64-w64-mingw32 \
	    --extra-arg=-isystem$(MINGW_CXX_HEADERS) --extra-arg=-isystem$(MINGW_CXX_HEADERS)/x86_64-w64-mingw32 \
	    $(wildcard src/*/*win32.cpp)

# The whole suite with ASan and UBSan; any report fails the run.
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g
sanitize:
	cmake -S . -B build-sanitize "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS)"
	cmake --build build-sanitize --parallel $(JOBS)
	tests/run_ctest.sh build-sanitize --output-on-failure --parallel 2

# The whole-program tests with every run of tavlon under valgrind memcheck.
MEMCHECK = valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=all \
    --suppressions=$(CURDIR)/tests/valgrind.supp
memcheck: all
	$(call need,valgrind,valgrind)
	TAVLON_WRAPPER="$(MEMCHECK)" tests/run_ctest.sh $(BUILD) --output-on-failure --parallel 2 -L program

clean: clean-variants
clean-variants:
	rm -rf build-tidy build-tidy-windows build-fuzz build-sanitize $(WINDOWS_BUILD)

# libFuzzer with clang, FUZZ_SECONDS in all, shared by the targets; new
# inputs go to build-fuzz/<target>-corpus, findings to build-fuzz/.
FUZZ_SECONDS ?= 60
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -g
# target:saved corpus:options of its own
FUZZERS = transcoder_fuzzer:fuzz/corpus:-dict=fuzz/escapes.dict \
    index_reader_fuzzer:fuzz/index_reader_corpus: page_list_fuzzer:fuzz/page_list_corpus: \
    index_engine_fuzzer:fuzz/index_reader_corpus:-dict=fuzz/engine.dict
fuzz:
	$(call need,clang++,clang)
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DTAVLON_FUZZER=ON "-DCMAKE_CXX_FLAGS=$(FUZZ_FLAGS)"
	cmake --build build-fuzz --parallel $(JOBS) --target $(foreach f,$(FUZZERS),$(word 1,$(subst :, ,$(f))))
	@set -e; for fuzzer in $(FUZZERS); do \
	    target=$${fuzzer%%:*}; rest=$${fuzzer#*:}; saved=$${rest%%:*}; own=$${rest#*:}; \
	    echo "== $$target"; mkdir -p build-fuzz/$$target-corpus; \
	    build-fuzz/fuzz/$$target -max_total_time=$$(( $(FUZZ_SECONDS) / $(words $(FUZZERS)) )) -print_final_stats=1 \
	        $$own -artifact_prefix=build-fuzz/ build-fuzz/$$target-corpus $$saved; \
	done

# The suite built as 32-bit x86, run by the kernel itself (built only, where
# the kernel has no 32-bit support), and as big-endian s390x, run under
# qemu-user;
# GoogleTest is built from the sources that libgtest-dev ships, and ICU is
# Debian's package for that architecture, unpacked into the build folder.
.PHONY: test-i386 test-s390x
test-i386: CROSS = i686-linux-gnu
test-s390x: CROSS = s390x-linux-gnu
test-i386 test-s390x: test-%:
	$(call need,$(CROSS)-g++,g++-$(CROSS))
	$(if $(filter s390x,$*),$(call need,qemu-$*,qemu-user))
	@test -d /usr/src/googletest || { echo "make $@: install the Debian package libgtest-dev" >&2; exit 1; }
	tools/cross_icu.sh $* build-$*/icu
	cmake -S . -B build-$* -DCMAKE_TOOLCHAIN_FILE=packaging/$(CROSS).cmake \
	    -DCROSS_ICU_ROOT=$(CURDIR)/build-$*/icu -DTAVLON_GTEST_SOURCE=/usr/src/googletest $(CMAKE_FLAGS)
	cmake --build build-$* --parallel $(JOBS)
	@if [ $* = i386 ] && ! tools/runs_here.sh build-$*/tavlon; then \
	    echo "make $@: this kernel cannot run 32-bit programs (Exec format error): the 32-bit tests were built but not run"; \
	else tests/run_ctest.sh build-$* --output-on-failure --parallel 2; fi

clean-variants: clean-cross
clean-cross:
	rm -rf build-i386 build-s390x

# Packages. The source tarball holds the tracked files as they are in the
# working tree, reproducibly; the .deb is built from it by dpkg-buildpackage
# with the metadata in packaging/debian.
VERSION := $(shell sed -n 's/^project.tavlon VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
DIST = tavlon-$(VERSION)
DEB = tavlon_$(VERSION)_$(shell dpkg --print-architecture 2>/dev/null).deb
.PHONY: dist distcheck deb deb-check

dist:
	$(call need,git,git)
	git ls-files -z | tar --null -T - --transform 'flags=r;s,^,$(DIST)/,' --sort=name \
	    --owner=0 --group=0 --numeric-owner --mtime=@$$(git log -1 --format=%ct) -cf - | gzip -9n > $(DIST).tar.gz

# The tarball carries the licence, and on its own builds and passes make test.
distcheck: dist
	rm -rf build-dist && mkdir build-dist
	tar -xzf $(DIST).tar.gz -C build-dist
	@cmp -s LICENSE build-dist/$(DIST)/LICENSE || { echo "make $@: $(DIST).tar.gz lacks the LICENSE of this checkout" >&2; exit 1; }
	$(MAKE) -C build-dist/$(DIST) test JOBS=$(JOBS)

# deb and deb-check first make sure the machine has what they need
# (tools/setup.sh), as windows and windows-zip do.
deb:
	@tools/setup.sh deb
	@$(MAKE) --no-print-directory dist
	@test "$$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)" = $(VERSION) || \
	    { echo "make deb: packaging/debian/changelog lacks version $(VERSION)" >&2; exit 1; }
	rm -rf build-deb && mkdir build-deb
	tar -xzf $(DIST).tar.gz -C build-deb
	cp -R build-deb/$(DIST)/packaging/debian build-deb/$(DIST)/debian
	cd build-deb/$(DIST) && dpkg-buildpackage --build=binary --no-sign
	cp build-deb/$(DEB) .

# lintian, then apt installs, runs and removes the package: needs root.
deb-check:
	@tools/setup.sh deb-check
	@$(MAKE) --no-print-directory deb
	packaging/check-deb.sh $(DEB)

clean-variants: clean-packages
clean-packages:
	rm -rf build-dist build-deb

# The suite once with each scan kernel forced (those the processor lacks
# are skipped); the LaTeX pipelines and the installation run in make test.
KERNELS = words sse2 avx2
.PHONY: test-kernels
test-kernels: all
	@for kernel in $(KERNELS); do \
	    echo "== scan kernel $$kernel"; \
	    (cd $(BUILD) && TAVLON_KERNEL=$$kernel ctest --output-on-failure --parallel 2 -E '^(pipeline|man_page|install)') || exit 1; \
	done

# Windows: tavlon.exe and tavlon-makeindex.exe for 64-bit Windows, cross-built
# with MinGW-w64 (package g++-mingw-w64-x86-64-posix).
.PHONY: windows windows-test windows-zip
WINDOWS_BUILD ?= build-windows
# The toolchain file counts only when the folder is first configured.
WINDOWS_CONFIGURE = cmake -S . -B $(WINDOWS_BUILD) --no-warn-unused-cli \
    -DCMAKE_TOOLCHAIN_FILE=packaging/mingw-w64-x86_64.cmake
windows:
	@tools/setup.sh windows
	$(WINDOWS_CONFIGURE) -DTAVLON_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) --parallel $(JOBS) --target tavlon tavlon-makeindex

# The unit and whole-program tests of the Windows build, run under Wine
# with a stand-in for Windows' ICU (tests/wine_icu); tests/wine_ctest.sh
# says how.
windows-test:
	@tools/setup.sh windows-test
	$(WINDOWS_CONFIGURE) -DTAVLON_TESTS=ON -DTAVLON_GTEST_SOURCE=/usr/src/googletest \
	    -DCMAKE_CROSSCOMPILING_EMULATOR=wine $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) --parallel $(JOBS)
	sh tests/wine_ctest.sh $(WINDOWS_BUILD)

# The zip for Windows users: both programs, the manuals as HTML (groff),
# packaging/windows/README-windows.txt and the licence.
windows-zip:
	@tools/setup.sh windows-zip
	@$(MAKE) --no-print-directory windows
	sh packaging/windows/make-zip.sh $(WINDOWS_BUILD)
