BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: run test build deps configure clean check-display

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The application needs a graphical session; say so before building rather than after.
check-display:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
		echo "make run needs a graphical session (DISPLAY or WAYLAND_DISPLAY); without one: xvfb-run make run" >&2; \
		exit 1; \
	fi

# Builds the application alone, not the tests and benchmarks.
run: check-display configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tarnelo
	./$(BUILD_DIR)/src/tarnelo

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen TZ=America/Sao_Paulo ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
