# make run   installs what is missing, configures, builds the program and starts it
# make test  the same set-up, then builds the tests and runs the whole suite through CTest
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: run test deps configure build program bench clean

run: program
	$(BUILD)/bin/kobu

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

deps:
	@bash scripts/install-deps.sh

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

# Everything: the program, its tools, the tests and the benchmarks.
build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program folder only: kobu, the resizing control library registered beside it, the sample database.
program: configure
	cmake --build $(BUILD) -j $(JOBS) --target program

bench: build
	$(BUILD)/bin/kobu-bench

clean:
	rm -rf $(BUILD)
