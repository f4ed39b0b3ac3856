#!/bin/sh
# Builds the suite as it ships (Release, in build-release/, which
# scripts/run.sh then reuses) and runs every test against it (a throwaway
# MariaDB server is started and stopped by CTest itself). A developer's own
# build, with debug information, goes in build/: see the README.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/install_packages.sh"
build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKASVEL_TESTS=ON -DKASVEL_BENCH=ON >/dev/null
started=$(date +%s)
cmake --build "$build" --parallel
echo "build took $(( $(date +%s) - started )) s on $(nproc) cores"
cd "$build"
# CTest closes with the time the tests took ("Total Test time").
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
