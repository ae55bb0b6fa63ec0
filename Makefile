# The two commands a new machine needs: `make demo` and `make test`. Both install missing
# Debian packages first (scripts/install-deps.sh holds the one package list).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
GALLERY_OUT ?= gallery-out
DOCS_OUT ?= $(BUILD)/docs
PREFIX ?= $(BUILD)/installed

.PHONY: demo test deps build bench docs install-check clean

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

# The API reference from the public headers' comments (docs/Doxyfile): $(DOCS_OUT)/html/index.html.
docs: deps
	@mkdir -p $(DOCS_OUT)
	DOCS_OUT=$(DOCS_OUT) DOCS_PRIVATE="$(addprefix include/corvana/,$(shell cat cmake/private-headers.txt))" doxygen docs/Doxyfile
	@echo "API reference: $(DOCS_OUT)/html/index.html"

# The package as a user meets it: installed into $(PREFIX), every header compiled alone, the
# examples built against it and run.
install-check: build
	cmake --install $(BUILD) --prefix $(PREFIX)
	scripts/run-examples.sh $(PREFIX) $(BUILD)-examples

clean:
	rm -rf $(BUILD)
