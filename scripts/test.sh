#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; then builds the tests with the address
# and undefined-behaviour sanitizers in a build folder of its own and runs them there (the soak
# with leak reports), the fuzz targets with clang's libFuzzer and the same sanitizers in another,
# and the browser build in headless Chromium as a touch phone (build-web).
set -euo pipefail
cd "$(dirname "$0")/.."
# A new compiler warning fails here, in every build this script makes.
scripts/setup.sh build -DSTACKRISE_WERROR=ON
export SDL_AUDIODRIVER=dummy LP_NUM_THREADS=1
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600

echo "stackrise: the soak under the sanitizers (build-sanitize)"
# The services server's test (with its stores) runs once, in the normal build above.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTACKRISE_SANITIZE=ON -DSTACKRISE_BENCH=OFF \
  -DSTACKRISE_SERVER=OFF -DSTACKRISE_WERROR=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)" --target stackrise_tests
ctest --test-dir build-sanitize -R '^SoakUnderSanitizers$' --output-on-failure --timeout 1200
echo "stackrise: every other test under the sanitizers (build-sanitize)"
# Leak reports off: the GL driver's own allocations would be reported (the soak above keeps them).
# The corpus replays belong to the fuzz build below.
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-sanitize -E '^(SoakUnderSanitizers|Replay_.*)$' \
  --output-on-failure -j"$(nproc)" --timeout 900

echo "stackrise: the fuzz targets, 25 s each side by side (build-fuzz)"
# -O1: clang 14 crashes splitting some of the games' coroutines at -O2, and the saved-game
# target builds the game's files in a folder of its own, where their per-file setting does not
# reach; asserts stay on, as in the test build.
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DSTACKRISE_FUZZ=ON -DSTACKRISE_FUZZ_SECONDS=25 -DSTACKRISE_BENCH=OFF -DSTACKRISE_WERROR=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_script fuzz_shapes fuzz_savegame fuzz_replay
ctest --test-dir build-fuzz -R '^Fuzz_' -j4 --output-on-failure

echo "stackrise: the browser build in headless Chromium as a touch phone (build-web)"
STACKRISE_WERROR=ON scripts/web.sh --test
