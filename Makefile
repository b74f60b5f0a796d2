# Top-level driver: installs what a fresh Debian machine lacks, then builds with CMake.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
# What the program needs to build (make build, make install, the Debian package), and mtools,
# which it runs for disk images ...
BUILD_PACKAGES = cmake g++ make pkg-config libsdl2-dev libx11-dev libpng-dev unifont libtermkey-dev mtools gettext
# ... and what the tests need besides (make test): GoogleTest, disk images made, the terminal in
# tmux, the window on Xvfb, the manual page and the desktop files checked.
TEST_PACKAGES = libgtest-dev libgmock-dev libbenchmark-dev dosfstools tmux groff-base xvfb \
                desktop-file-utils appstream xdotool x11-utils
# make deb: the packaging tools (the package's own build dependencies come from debian/control).
DEB_PACKAGES = dpkg-dev debhelper fakeroot lintian
# make fuzz needs clang and its runtime libraries (libFuzzer, the sanitizers) besides.
FUZZ_PACKAGES = clang libclang-rt-dev
# Only for make bench (the round trip is timed against vim); CI never installs it.
BENCH_PACKAGES = vim-nox
SUDO     = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# make install: a build without the tests (INSTALL_BUILD), installed by CMake under PREFIX:
# the program in bin, its window module in lib/qxmcust (where the program looks for it), the
# demo disk in share/qxmcust, the manual page, the desktop entry, icon and metadata, the bash
# completion and the docs. DESTDIR is put before every path (for packaging). sudo only when the
# place cannot be written otherwise. The files installed are listed in INSTALLED, which make
# uninstall reads.
PREFIX  ?= /usr/local
DESTDIR ?=
INSTALL_BUILD ?= build-install
INSTALLED = $(INSTALL_BUILD)/installed-files.txt
# sudo when the nearest existing folder of the install place is not writable.
INSTALL_SUDO = $(shell d='$(DESTDIR)$(PREFIX)'; while [ ! -e "$$d" ]; do d=$$(dirname "$$d"); done; \
                 [ -w "$$d" ] || echo '$(SUDO)')
# Where make deb builds the package (a copy of the tree, so that dpkg-buildpackage writes its
# files there, not beside the source folder).
DEB_BUILD ?= build-deb

SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: build run test test-sanitize fuzz bench deps build-deps deb-deps fuzz-deps clean install uninstall deb

# deps: everything make build and make test need; build-deps: only what the program needs.
deps build-deps deb-deps fuzz-deps:
	@missing=""; for p in $(BUILD_PACKAGES) $(if $(filter deps fuzz-deps,$@),$(TEST_PACKAGES)) \
	    $(if $(filter deb-deps,$@),$(DEB_PACKAGES)) $(if $(filter fuzz-deps,$@),$(FUZZ_PACKAGES)); do \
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

$(INSTALL_BUILD)/CMakeCache.txt: | build-deps
	cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DQXM_TESTS=OFF

install: build-deps $(INSTALL_BUILD)/CMakeCache.txt
	cmake --build $(INSTALL_BUILD) -j $(JOBS)
	$(INSTALL_SUDO) env DESTDIR='$(DESTDIR)' cmake --install $(INSTALL_BUILD) --prefix '$(PREFIX)' --strip
	@# The list goes where make uninstall finds it, owned by the user (cmake writes it as sudo's root).
	cat $(INSTALL_BUILD)/install_manifest.txt > $(INSTALLED).new && mv $(INSTALLED).new $(INSTALLED)
	$(INSTALL_SUDO) rm -f $(INSTALL_BUILD)/install_manifest.txt

# Removes every file make install put there, and the folders it leaves empty.
uninstall:
	@[ -f $(INSTALLED) ] || { echo "nothing to uninstall: $(INSTALLED) is missing (make install writes it)"; exit 1; }
	$(INSTALL_SUDO) tools/uninstall.sh $(INSTALLED) '$(DESTDIR)' '$(PREFIX)'
	rm -f $(INSTALLED)

# The Debian package qxmcust_VERSION_ARCH.deb, built by dpkg-buildpackage from a copy of the tree
# and copied here; its build dependencies are installed first when they are missing.
deb: deb-deps
	@dpkg-checkbuilddeps >/dev/null 2>&1 || { echo "installing the build dependencies of debian/control"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q ./; }
	rm -rf $(DEB_BUILD) && mkdir -p $(DEB_BUILD)/qxmcust
	tar -cf - --exclude=./.git --exclude='./build' --exclude='./build-*' --exclude='./qxmcust_*' . | \
	  tar -xf - -C $(DEB_BUILD)/qxmcust
	cd $(DEB_BUILD)/qxmcust && dpkg-buildpackage -us -uc -b
	rm -f qxmcust_*.deb && cp $(DEB_BUILD)/qxmcust_*.deb .
	@ls qxmcust_*.deb

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(INSTALL_BUILD) $(DEB_BUILD)
