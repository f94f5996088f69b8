BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: run demo test build deps configure clean check-display

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The application needs a graphical session; say so before building rather than after.
check-display:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
		echo "make $(firstword $(MAKECMDGOALS)) needs a graphical session (DISPLAY or WAYLAND_DISPLAY); without one: xvfb-run make $(firstword $(MAKECMDGOALS))" >&2; \
		exit 1; \
	fi

# Builds the application alone, not the tests and benchmarks.
run: check-display configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tarnelo
	./$(BUILD_DIR)/src/tarnelo

# The application against the demo tenant's servers, on a data directory of its own that every
# start empties (never the user's own data, settings or keyring).
DEMO_DATA_DIR ?= $(BUILD_DIR)/demo-data
demo: check-display configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tarnelo tarnelo_demo
	./$(BUILD_DIR)/demo/tarnelo_demo --data-dir $(DEMO_DATA_DIR) -- ./$(BUILD_DIR)/src/tarnelo

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen TZ=America/Sao_Paulo ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
