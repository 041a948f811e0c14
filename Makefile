# Front door. `make demo` and `make test` are all a fresh Debian 12 machine needs.
BUILD    ?= build
NATIVE   := $(BUILD)/native
WIN      := $(BUILD)/win
WIN32    := $(BUILD)/win32
JOBS     ?= $(shell nproc)
SOURCE   ?= serial
CMAKE_ARGS ?=
CTEST    := ctest --output-on-failure --timeout 300 -j
# make test runs the three trees' tests at the same time: the win tree, whose e2e files take
# longest, gets all the jobs and at least 4 (an e2e file counts as two, and they mostly wait,
# so two at once even on two cores), the native and the 32-bit tree a third of them each.
NATIVE_JOBS ?= $(JOBS)
WIN_JOBS    ?= $(JOBS)
WIN32_JOBS  ?= $(JOBS)
SHARE_JOBS  := $(shell echo $$(( $(JOBS) / 3 > 0 ? $(JOBS) / 3 : 1 )))
MAIN_JOBS   := $(shell echo $$(( $(JOBS) > 4 ? $(JOBS) : 4 )))

.PHONY: all deps configure native win win32 test test-native test-win test-win32 demo settings fuzz bench clean install screenshots map map-demo bench-map

all: deps native win win32

deps:
	@tools/install-deps.sh

# CMake runs when a tree is new, or again whenever CMAKE_ARGS is given (for instance
# CMAKE_ARGS=-DGONDREL_MAP_HOST=maps.example.org:8080); cache values then stay.
NATIVE_CMAKE := cmake -S . -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_ARGS)
WIN_CMAKE := cmake -S . -B $(WIN) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake $(CMAKE_ARGS)
# The same programs at the handhelds' word size, for checking under 32-bit Wine.
WIN32_CMAKE := cmake -S . -B $(WIN32) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-i686.cmake $(CMAKE_ARGS)

configure:
	$(NATIVE_CMAKE)
	$(WIN_CMAKE)
	$(WIN32_CMAKE)

native:
	@if [ ! -f $(NATIVE)/build.ninja ] || [ -n "$(CMAKE_ARGS)" ]; then $(NATIVE_CMAKE); fi
	cmake --build $(NATIVE) -j $(JOBS)

win:
	@if [ ! -f $(WIN)/build.ninja ] || [ -n "$(CMAKE_ARGS)" ]; then $(WIN_CMAKE); fi
	cmake --build $(WIN) -j $(JOBS)

win32:
	@if [ ! -f $(WIN32)/build.ninja ] || [ -n "$(CMAKE_ARGS)" ]; then $(WIN32_CMAKE); fi
	cmake --build $(WIN32) -j $(JOBS)

# Each tree's ctest output is printed whole when it ends (-O), its summary last; -k lets the
# others finish when one fails, and make fails.
test: deps native win win32
	@$(MAKE) --no-print-directory -k -j3 -O test-native test-win test-win32 \
		NATIVE_JOBS=$(SHARE_JOBS) WIN_JOBS=$(MAIN_JOBS) WIN32_JOBS=$(SHARE_JOBS)

test-native: native
	cd $(NATIVE) && $(CTEST) $(NATIVE_JOBS)

test-win: win
	cd $(WIN) && $(CTEST) $(WIN_JOBS)

test-win32: win32
	cd $(WIN32) && $(CTEST) $(WIN32_JOBS)

# LINK=1: Gondrel copies the map link, which a display then opens in the browser.
LINK ?=
demo: deps win
	GONDREL_DEMO_LINK=$(LINK) tools/demo.sh $(WIN) $(SOURCE)

# The map page on 127.0.0.1:$(MAP_PORT) (a free port when it is taken) until Ctrl-C; its
# servers' files in $(BUILD)/map.
MAP_PORT ?= 8080
map: deps
	python3 web/server/serve.py $(BUILD)/map --port $(MAP_PORT)

# The whole way: Gondrel built for the local page, the page served, the demo's map link
# opened in the browser when there is a display.
map-demo: deps
	$(MAKE) win CMAKE_ARGS=-DGONDREL_MAP_HOST=127.0.0.1:$(MAP_PORT)
	tools/map-demo.sh $(WIN) $(MAP_PORT) $(SOURCE)

settings: deps win
	tools/run-settings.sh $(WIN)

fuzz: deps native
	tools/run-fuzzers.sh $(NATIVE) 60

bench: deps native
	tools/run-benchmarks.sh $(NATIVE)

# The map page's weights, marker time and requests per second (bench/README.md).
bench-map: deps
	GONDREL_MAP_SCRATCH=$(CURDIR)/$(BUILD)/map-bench /usr/bin/python3 bench/map_page.py

clean:
	rm -rf $(BUILD)

PREFIX ?= $(HOME)/.local

install: win
	tools/install.sh $(WIN) $(PREFIX)

screenshots: deps win
	tools/screenshots.sh $(WIN)
	GONDREL_MAP_SCRATCH=$(CURDIR)/$(BUILD)/map-screenshots /usr/bin/python3 tools/map_screenshots.py
