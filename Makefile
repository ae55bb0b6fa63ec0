# The two commands a new machine needs: `make demo` and `make test`. Both install missing
# Debian packages first (scripts/install-deps.sh holds the one package list).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
GALLERY_OUT ?= gallery-out

.PHONY: demo test deps build bench install-check clean

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	@if [ -n "$$DISPLAY" ]; then \
	  $(BUILD)/apps/gallery/corvana-gallery; \
	else \
	  $(BUILD)/apps/gallery/corvana-gallery --headless --out $(GALLERY_OUT) && \
	  echo "No display: gallery written to $(GALLERY_OUT)/"; \
	fi

test: build
	@scripts/run-tests.sh $(BUILD)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD)
