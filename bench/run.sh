#!/bin/sh
# Runs the benchmarks against a throwaway MariaDB server on 127.0.0.31.
#   bench/run.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
dir="$build/benchdb"
address=127.0.0.31
sh "$root/tests/support/db_server.sh" start "$dir" "$address"
trap 'sh "$root/tests/support/db_server.sh" stop "$dir"' EXIT
for b in "$build"/bench/*_bench; do
  KASVEL_TEST_DB_HOST=$address KASVEL_SCHEMA="$root/db/store.sql" "$b"
done
