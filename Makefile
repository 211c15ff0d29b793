# make run: install what is missing, build, open the window on the demo vault
#   (as make window does).
# make test: install what is missing, build, run every test.
# make bench: the same set-up, then every benchmark program (under build/bench/).
# make window: the window on the demo vault, settings and archives under
#   build/run/; without a display, on a virtual one: a screenshot
#   build/run/window.png, then Ctrl+B and another, build/run/window-2.png,
#   then the window is closed.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: bootstrap configure build bench run window test clean

bootstrap:
	scripts/bootstrap

configure: bootstrap
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The benchmarks are not part of the build; this builds them all.
bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks

# The main job is the window on the demo vault: what `make window` does.
run: window

RUN_DIR = $(abspath $(BUILD_DIR))/run
WINDOW_ENV = XDG_CONFIG_HOME=$(RUN_DIR)/config XDG_DATA_HOME=$(RUN_DIR)/data
# Where the window itself keeps the demo: "Demo vault" in the archives
# folder of the local data folder.
DEMO_VAULT = $(RUN_DIR)/data/Corvane Archives/Corvane Family/Demo vault
RUN_CONFIG = $(RUN_DIR)/config/corvane-family/config.toml

# The demo is built once (a later run leaves it as it is) and listed first
# among the known vaults, so the window's launch opens it.
window: build
	mkdir -p $(RUN_DIR)/config/corvane-family $(RUN_DIR)/data
	[ -f $(RUN_CONFIG) ] || printf 'update_check = false\n' > $(RUN_CONFIG)
	$(WINDOW_ENV) $(BUILD_DIR)/apps/vault-tool/corvane-vault-tool demo "$(DEMO_VAULT)"
	if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(WINDOW_ENV) $(BUILD_DIR)/apps/desktop/corvane-family; \
	else \
	  $(WINDOW_ENV) /usr/bin/python3 apps/desktop/tools/own_display.py /usr/bin/python3 apps/desktop/tools/window_driver.py \
	    $(BUILD_DIR)/apps/desktop/corvane-family $(RUN_DIR)/window.png $(RUN_DIR)/window-2.png; \
	fi

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
