# Top-level driver: installs what a fresh Debian machine lacks, then builds with CMake.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES = cmake g++ make pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev \
           libbenchmark-dev unifont mtools dosfstools libtermkey-dev tmux \
           groff-base xvfb gettext
# make fuzz needs clang and its runtime libraries (libFuzzer, the sanitizers) besides.
FUZZ_PACKAGES = clang libclang-rt-dev
# Only for make bench (the round trip is timed against vim); CI never installs it.
BENCH_PACKAGES = vim-nox
SUDO     = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# make install: the program to PREFIX/bin, its window module to PREFIX/lib/qxmcust (where the
# program looks for it, ../lib/qxmcust from its own directory), the manual page to
# PREFIX/share/man/man1; DESTDIR is put before every path (for packaging).
PREFIX  ?= /usr/local
DESTDIR ?=
BINDIR   = $(DESTDIR)$(PREFIX)/bin
MODDIR   = $(DESTDIR)$(PREFIX)/lib/qxmcust
MANDIR   = $(DESTDIR)$(PREFIX)/share/man/man1
# The English messages and help, where the program looks for them (../share from its directory).
LOCALEDIR = $(DESTDIR)$(PREFIX)/share/locale/en/LC_MESSAGES
DATADIR   = $(DESTDIR)$(PREFIX)/share/qxmcust

SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: build run test test-sanitize fuzz bench deps fuzz-deps clean install install-files uninstall

deps fuzz-deps:
	@missing=""; for p in $(PACKAGES) $(if $(filter fuzz-deps,$@),$(FUZZ_PACKAGES)); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	rm -rf $(BUILD)/demo && cp -r $(BUILD)/demo-disk $(BUILD)/demo
	$(BUILD)/qxmcust --home=$(BUILD)/demo $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of its
# own; fails on a failing test or on any sanitizer report, also one from a child process.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQXM_SANITIZE=ON
	rm -rf $(SANITIZE_BUILD)/sanitizer-reports && mkdir -p $(SANITIZE_BUILD)/sanitizer-reports
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS); status=$$?; \
	reports=$$(ls sanitizer-reports); \
	if [ -n "$$reports" ]; then cat sanitizer-reports/$$(ls sanitizer-reports | head -1); \
	  echo "sanitizer reports in $(SANITIZE_BUILD)/sanitizer-reports:" $$reports; exit 1; fi; \
	exit $$status

# The fuzz targets of fuzz/ (clang, libFuzzer), each run for FUZZ_SECONDS on seeds from the demo
# disk and the end-to-end disks; fails when a target crashes or a property does not hold.
fuzz: fuzz-deps
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cmake -DROOT=$(CURDIR) -DOUT=$(CURDIR)/$(FUZZ_BUILD) -DTO_SJIS=$(CURDIR)/$(FUZZ_BUILD)/to_sjis \
	  -DIMAGE_SEEDS=$(CURDIR)/$(FUZZ_BUILD)/image_seeds -P fuzz/seeds.cmake
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

bench: build
	@command -v vim >/dev/null 2>&1 || { echo "installing: $(BENCH_PACKAGES) (the round trip is timed against vim)"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $(BENCH_PACKAGES) || \
	  echo "cannot install $(BENCH_PACKAGES): the round trip against vim is skipped"; }
	bench/run.sh $(BUILD)

install: build
	@$(MAKE) --no-print-directory install-files

# The files of a finished build, without building (the install test uses it).
install-files:
	install -d $(BINDIR) $(MANDIR)
	install -m 755 -s $(BUILD)/qxmcust $(BINDIR)/qxmcust
	if [ -f $(BUILD)/qxmcust-sdl.so ]; then \
	  install -d $(MODDIR) && install -m 644 -s $(BUILD)/qxmcust-sdl.so $(MODDIR)/qxmcust-sdl.so; fi
	install -m 644 doc/qxmcust.1 $(MANDIR)/qxmcust.1
	install -d $(LOCALEDIR) $(DATADIR)
	install -m 644 $(BUILD)/locale/en/LC_MESSAGES/qxmcust.mo $(LOCALEDIR)/qxmcust.mo
	install -m 644 $(BUILD)/QXMCUST-en.HLP $(DATADIR)/QXMCUST-en.HLP

uninstall:
	rm -f $(BINDIR)/qxmcust $(MODDIR)/qxmcust-sdl.so $(MANDIR)/qxmcust.1
	if [ -d $(MODDIR) ]; then rmdir --ignore-fail-on-non-empty $(MODDIR); fi
	rm -f $(LOCALEDIR)/qxmcust.mo $(DATADIR)/QXMCUST-en.HLP
	if [ -d $(DATADIR) ]; then rmdir --ignore-fail-on-non-empty $(DATADIR); fi

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
