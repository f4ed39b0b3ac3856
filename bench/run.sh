#!/bin/sh
# Runs the benchmarks against a throwaway MariaDB server on 127.0.0.31, the
# window benchmarks on a 1920 x 1080 X screen of their own (Xvfb) on :97.
# KASVEL_BENCH_ADDRESS and KASVEL_BENCH_DISPLAY choose others (two runs at
# once); KASVEL_BENCHES names the benchmarks to run (all by default).
#   bench/run.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
dir="$build/benchdb"
address=${KASVEL_BENCH_ADDRESS:-127.0.0.31}
display=${KASVEL_BENCH_DISPLAY:-:97}
sh "$root/scripts/install_packages.sh" "$root/bench/packages.txt"
sh "$root/tests/support/db_server.sh" start "$dir" "$address"
# -noreset: as on a shop's desktop, where other clients stay connected, the X
# server does not start over each time its last client (a program the
# start-up bench has just stopped) leaves; starting over holds up the next
# program's connection by some 80 ms.
Xvfb $display -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; sh "$root/tests/support/db_server.sh" stop "$dir"' EXIT
i=0
until xdpyinfo -display $display >/dev/null 2>&1 || [ $i -gt 100 ]; do i=$((i + 1)); sleep 0.1; done
for b in "$build"/bench/*_bench; do
  if [ -n "${KASVEL_BENCHES:-}" ]; then
    case " $KASVEL_BENCHES " in *" $(basename "$b") "*) ;; *) continue ;; esac
  fi
  DISPLAY=$display QT_QPA_PLATFORM=xcb KASVEL_TEST_DB_HOST=$address \
    KASVEL_SCHEMA="$root/db/store.sql" "$b"
done
# Every sale of six tills checked against what its till was told, on one
# server and on a Galera cluster, with servers killed meanwhile.
[ -n "${KASVEL_BENCHES:-}" ] || sh "$root/bench/chain_sales.sh" "$build"
