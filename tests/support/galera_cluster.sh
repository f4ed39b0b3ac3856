#!/bin/sh
# Starts, kills and stops a throwaway two-node MariaDB Galera cluster on
# loopback addresses, for the sale tests of a chain whose tills write
# through different nodes.
#
#   galera_cluster.sh start DIR ADDRESS1 ADDRESS2   both nodes, node 1 first
#   galera_cluster.sh kill DIR N                    node N ends at once (kill -9)
#   galera_cluster.sh rejoin DIR N                  node N runs again and catches up
#   galera_cluster.sh stop DIR
#
# Each node listens on its own address (port 3306 for clients, 4567 for the
# cluster, 4568 and 4444 to catch up), so the two run side by side with no
# system-wide server touched. Node 1 weighs 2: when node 2 dies, node 1 keeps
# the majority and goes on serving (two equal nodes would both stop). Clients
# connect as root with no password.
set -eu

cmd=${1:?start, kill, rejoin or stop}
dir=${2:?folder}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

provider=/usr/lib/galera/libgalera_smm.so

node_dir() { echo "$dir/node$1"; }

pid_of() {
  cat "$(node_dir "$1")/mariadbd.pid" 2>/dev/null || true
}

. "$(dirname "$0")/server_process.sh"

end_node() {
  end_server "$(node_dir "$1")/mariadbd.pid" "$2"
  rm -f "$(node_dir "$1")/mariadbd.pid"
}

# The server options of node N.
node_options() {
  n=$1
  d=$(node_dir "$n")
  address=$(cat "$d/address")
  weight=1
  [ "$n" = 1 ] && weight=2
  echo --no-defaults --user=root --datadir="$d/data" --tmpdir="$d/tmp" \
    --bind-address="$address" --port=3306 --socket="$d/mariadbd.sock" \
    --pid-file="$d/mariadbd.pid" \
    --skip-name-resolve --innodb-log-file-size=8M \
    --innodb-buffer-pool-size=128M --innodb-flush-log-at-trx-commit=0 \
    --max-connections=500 --character-set-server=gbk \
    --collation-server=gbk_chinese_ci \
    --binlog-format=ROW --innodb-autoinc-lock-mode=2 \
    --wsrep-on=ON --wsrep-provider="$provider" \
    --wsrep-cluster-name=kasvel_test --wsrep-cluster-address="gcomm://$(cat "$dir/peers")" \
    --wsrep-node-address="$address" --wsrep-node-name="node$n" \
    --wsrep-sst-method=rsync --wsrep-sst-receive-address="$address:4444" \
    "--wsrep-provider-options=gmcast.listen_addr=tcp://$address:4567;ist.recv_addr=$address:4568;pc.weight=$weight;gcache.size=64M"
}

# Runs node N and waits until it answers as a synced member of the primary
# component.
launch_node() {
  n=$1
  shift
  d=$(node_dir "$n")
  # A whole state transfer is written by an rsync daemon that, started by
  # root, writes as nobody.
  if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody:nogroup "$d/data"
  fi
  # shellcheck disable=SC2046
  mariadbd $(node_options "$n") --log-error="$d/mariadbd.err" "$@" >/dev/null 2>&1 &
  # The server writes its pid file again as it starts: while it does, the
  # file may read empty, so the wait watches the process it started.
  launched=$!
  echo $launched >"$d/mariadbd.pid"
  i=0
  until [ "$(mariadb --no-defaults -uroot --socket="$d/mariadbd.sock" -N -B \
      -e "select variable_value from information_schema.global_status where variable_name='wsrep_local_state_comment'" 2>/dev/null)" = "Synced" ]; do
    i=$((i + 1))
    if [ $i -gt 1200 ] || ! kill -0 "$launched" 2>/dev/null; then
      echo "Galera node $n did not join; see $d/mariadbd.err" >&2
      tail -30 "$d/mariadbd.err" >&2 || true
      exit 1
    fi
    sleep 0.1
  done
}

case "$cmd" in
  start)
    a1=${3:?address of node 1}
    a2=${4:?address of node 2}
    end_node 2 -TERM
    end_node 1 -TERM
    rm -rf "$dir"
    mkdir -p "$dir"
    echo "$a1:4567,$a2:4567" >"$dir/peers"
    d1=$(node_dir 1)
    d2=$(node_dir 2)
    # Each node a temporary folder of its own (see db_server.sh).
    mkdir -p "$d1/tmp" "$d2/tmp"
    echo "$a1" >"$d1/address"
    echo "$a2" >"$d2/address"
    mariadb-install-db --no-defaults --auth-root-authentication-method=normal \
      --skip-test-db --datadir="$d1/data" --tmpdir="$d1/tmp" --user=root >"$d1/install.log" 2>&1
    launch_node 1 --wsrep-new-cluster
    open_root_account "$d1/mariadbd.sock"
    # Node 2 takes node 1's data (accounts included) as it joins.
    mkdir -p "$d2/data"
    launch_node 2
    echo "Galera cluster on $a1 and $a2 (folder $dir)"
    ;;
  kill)
    n=${3:?node}
    end_node "$n" -KILL
    ;;
  rejoin)
    n=${3:?node}
    # A node killed mid-write first finds where its data stands, so that it
    # catches up on the writes it missed only (a whole state transfer
    # otherwise).
    d=$(node_dir "$n")
    rm -f "$d/recover.log"
    # Without its saved view the node joins as a new member: under its old
    # identity the survivor keeps refusing it until it has forgotten the
    # one that died.
    rm -f "$d/data/gvwstate.dat"
    # shellcheck disable=SC2046
    mariadbd $(node_options "$n") --log-error="$d/recover.log" --wsrep-recover >/dev/null 2>&1 || true
    position=$(sed -n 's/.*WSREP: Recovered position: *//p' "$d/recover.log" | tail -1)
    if [ -n "$position" ]; then
      launch_node "$n" --wsrep-start-position="$position"
    else
      launch_node "$n"
    fi
    ;;
  stop)
    end_node 2 -TERM
    end_node 1 -TERM
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start DIR ADDRESS1 ADDRESS2 | kill DIR N | rejoin DIR N | stop DIR" >&2
    exit 2
    ;;
esac
