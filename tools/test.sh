#!/bin/sh
# Builds the engine and its tests (Debug, with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test under ctest.
set -e
cd "$(dirname "$0")/.."
sh tools/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/dz-ccache}"
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/debug
cd build/debug
ctest -j"$(nproc)" --output-on-failure --timeout 300
