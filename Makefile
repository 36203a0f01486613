# Arvel: one-command set-up for a fresh Debian machine (run as root).
#   make run    install what is missing, build, prepare the demo program folder, start Arvel
#   make test   install what is missing, build, run every test
#   make build  configure and build only
#   make fuzz   build the fuzz targets with clang and run each for FUZZ_SECONDS

BUILD_DIR ?= build
BIN_DIR   := $(BUILD_DIR)/bin
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)

DEB_PACKAGES := cmake g++ make pkg-config \
	qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl1-mesa-dev \
	libbenchmark-dev libsqlite3-dev xvfb xauth ccache zlib1g-dev

.PHONY: all deps build run test bench demo fuzz clean

all: build

deps:
	@missing=""; for p in $(DEB_PACKAGES); do \
		dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
		echo "Installing:$$missing"; \
		if [ "$$(id -u)" -ne 0 ]; then echo "run as root to install:$$missing" >&2; exit 1; fi; \
		apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The demo folder is built from the public data the build copies into the
# program folder (data/ of the checkout).
demo: build
	$(BIN_DIR)/arvel-demo --dir $(BIN_DIR)

run: demo
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "No display: starting Arvel under Xvfb"; xvfb-run -a $(BIN_DIR)/arvel; \
	else $(BIN_DIR)/arvel; fi

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BIN_DIR)/bench_*; do echo "== $$b"; $$b; done

# Each fuzz_<name> runs on its corpus in $(FUZZ_DIR)/corpus/<name>, seeded
# from fuzz/corpus/<name>; findings are written to $(FUZZ_DIR)/.
FUZZ_DIR     ?= build-fuzz
FUZZ_SECONDS ?= 60

fuzz:
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang++" >&2; exit 1; }
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DARVEL_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all
	@for f in $(FUZZ_DIR)/bin/fuzz_*; do \
		n=$${f##*/fuzz_}; mkdir -p $(FUZZ_DIR)/corpus/$$n; \
		echo "== $$f for $(FUZZ_SECONDS) s"; \
		$$f -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(FUZZ_DIR)/ $(FUZZ_DIR)/corpus/$$n fuzz/corpus/$$n || exit 1; \
	done

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR)
