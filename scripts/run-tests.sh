#!/usr/bin/env bash
# Runs every test of a build folder. Test peers (Xvfb and the like) are started by the tests
# themselves, so a plain ctest run here is the whole suite.
set -euo pipefail
build=${1:-build}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
