# Top-level driver: installs what a fresh Debian machine lacks, then builds with CMake.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES = cmake g++ make pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev \
           libbenchmark-dev unifont libtermkey-dev tmux
SUDO     = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: build run test bench deps clean

deps:
	@missing=""; for p in $(PACKAGES); do \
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

bench: build
	$(BUILD)/qxm_bench

clean:
	rm -rf $(BUILD)
