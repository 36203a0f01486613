# Arvel: one-command set-up for a fresh Debian machine (run as root).
#   make run    install what is missing, build, prepare the demo program folder, start Arvel
#   make test   install what is missing, build, run every test
#   make build  configure and build only
#   make test-sanitized  every test again under AddressSanitizer and UBSan (CI)
#   make fuzz   run every fuzz target for FUZZ_SECONDS (clang, libFuzzer)
#   make package  the Debian package build/arvel_VERSION_ARCH.deb, checked by lintian
#   make dist   the portable program folder build/arvel-VERSION-linux-x86_64.tar.gz

BUILD_DIR ?= build
BIN_DIR   := $(BUILD_DIR)/bin
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)

DEB_PACKAGES := cmake g++ make pkg-config \
	qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl1-mesa-dev \
	libbenchmark-dev libsqlite3-dev xvfb xauth ccache zlib1g-dev poppler-utils \
	dpkg-dev librsvg2-bin lintian

SAN_DIR      ?= build-asan
FUZZ_DIR     ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PACKAGES := clang libclang-rt-14-dev

.PHONY: all deps build run test test-sanitized bench demo fuzz package dist clean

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

# The whole suite again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (CI runs it after make test); any report fails.
# Qt's own allocations that live until exit are not leaks of ours.
test-sanitized: deps
	[ -f $(SAN_DIR)/CMakeCache.txt ] || cmake -S . -B $(SAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DARVEL_SANITIZE=ON \
		-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
	cmake --build $(SAN_DIR) -j $(JOBS)
	cd $(SAN_DIR) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS) --timeout 900

bench: build
	@for b in $(BIN_DIR)/bench_*; do echo "== $$b"; $$b; done

# Every fuzz target of fuzz/ for FUZZ_SECONDS each, from its seed corpus
# (fuzz/corpus/NAME); what it learns is kept in $(FUZZ_DIR)/corpus/NAME.
fuzz: deps
	@missing=""; for p in $(FUZZ_PACKAGES); do \
		dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; fi
	[ -f $(FUZZ_DIR)/CMakeCache.txt ] || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARVEL_FUZZ=ON
	@set -e; for src in fuzz/fuzz_*.cpp; do \
		t=$$(basename $$src .cpp); name=$${t#fuzz_}; \
		cmake --build $(FUZZ_DIR) -j $(JOBS) --target $$t; \
		mkdir -p $(FUZZ_DIR)/corpus/$$name; \
		echo "== $$t for $(FUZZ_SECONDS) s"; \
		$(FUZZ_DIR)/bin/$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			-artifact_prefix=$(FUZZ_DIR)/ $(FUZZ_DIR)/corpus/$$name fuzz/corpus/$$name; \
	done

# CPack writes the package (programs stripped, dependencies from
# dpkg-shlibdeps); lintian exits non-zero on an error.
package: build
	cd $(BUILD_DIR) && cpack -G DEB
	lintian --tag-display-limit 0 $(BUILD_DIR)/arvel_*_$$(dpkg --print-architecture).deb
	@ls -l $(BUILD_DIR)/arvel_*.deb

dist: build
	cmake --build $(BUILD_DIR) --target dist

clean:
	rm -rf $(BUILD_DIR)
