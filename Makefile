# make run: install what is missing, build, run the main job.
# make test: install what is missing, build, run every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: bootstrap configure build run test clean

bootstrap:
	scripts/bootstrap

configure: bootstrap
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Until the window exists, the main job is the command-line program on the
# example vault: its findings, then its statistics.
run: build
	$(BUILD_DIR)/apps/cli/corvane-family-cli examples/vault validate
	$(BUILD_DIR)/apps/cli/corvane-family-cli examples/vault stats

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
