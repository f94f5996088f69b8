BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: run test build deps configure clean

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/src/tarnelo

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen TZ=America/Sao_Paulo ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
