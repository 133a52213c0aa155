# make run   installs what is missing, configures, builds and starts the program
# make test  the same set-up, then the whole test suite through CTest
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: run test deps configure build bench clean

run: build
	$(BUILD)/bin/kobu

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

deps:
	@bash scripts/install-deps.sh

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

bench: build
	$(BUILD)/bin/kobu-bench

clean:
	rm -rf $(BUILD)
