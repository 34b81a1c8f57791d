#!/bin/sh
# Builds the engine and its tests (Debug, with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test under ctest.
# JOBS=n builds with n jobs at once and runs n tests at once (the defaults:
# as many build jobs as ninja chooses, one test per processor).
set -e
cd "$(dirname "$0")/.."
sh tools/setup.sh test
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/dz-ccache}"
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/debug ${JOBS:+-j "$JOBS"}
cd build/debug
ctest -j"${JOBS:-$(nproc)}" --output-on-failure --timeout 300
