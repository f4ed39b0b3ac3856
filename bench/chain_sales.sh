#!/bin/sh
# Sales of six tills at a shop's size, each checked against what its till
# was told: first on one server killed in the middle of the tills' writes,
# then through the two nodes of a Galera cluster with one node killed.
#   bench/chain_sales.sh [BUILD_DIR] [SALES_PER_TILL] [KILLS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
sales=${2:-1000}
kills=${3:-5}
check="$build/tests/cluster/chain_sales_check"
single="$build/chaindb"
cluster="$build/chaincluster"
support="$root/tests/support"
trap 'sh "$support/db_server.sh" stop "$single"; sh "$support/galera_cluster.sh" stop "$cluster"' EXIT

sh "$support/db_server.sh" start "$single" 127.0.0.33 >/dev/null
echo "one server:"
"$check" --hosts 127.0.0.33 --tills 6 --sales "$sales" --kills "$kills" \
  --kill-command "sh '$support/db_server.sh' crash '$single' 127.0.0.33"
sh "$support/db_server.sh" stop "$single"

sh "$support/galera_cluster.sh" start "$cluster" 127.0.0.43 127.0.0.44 >/dev/null
echo "Galera cluster of two nodes, the tills split over both:"
"$check" --hosts 127.0.0.43,127.0.0.44 --tills 6 --sales "$sales" --kills "$kills" \
  --kill-command "sh '$support/galera_cluster.sh' kill '$cluster' 2 && sh '$support/galera_cluster.sh' rejoin '$cluster' 2"
