#!/bin/sh
# Starts or stops a throwaway MariaDB server for the tests.
#
#   db_server.sh start DIR ADDRESS [PORT [OPTION...]]   data folder in DIR,
#                              listening on ADDRESS:PORT (3306 when not
#                              given); OPTIONs go to mariadbd as they are
#                              (--sql-mode=...), at this start and every later one
#   db_server.sh restart DIR ADDRESS [PORT]   stops it and runs it again on the same data
#   db_server.sh crash DIR ADDRESS [PORT]     kills it at once (kill -9) and runs it again
#   db_server.sh halt DIR                     stops it, keeping its data (restart runs it again)
#   db_server.sh stop DIR
#
# The server listens on one loopback address only, so several can run side by
# side on port 3306 (127.0.0.21, 127.0.0.22, ...) and none touches a
# system-wide server. Clients connect as root with no password; tests create
# their own databases and load the schema from db/.
#
# The data lives in memory (/dev/shm) where the machine has it: tests create,
# empty and drop tables all the time, and on a disk every one of those waits
# for the disk to sync. DIR/data then links to it.
set -eu

cmd=${1:?start or stop}
dir=${2:?folder}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

remove_data() {
  if [ -L "$dir/data" ]; then
    target=$(readlink "$dir/data")
    case "$target" in /dev/shm/kasvel-testdb.*) rm -rf "$target" ;; esac
  fi
  rm -rf "$dir"
}

. "$(dirname "$0")/server_process.sh"

stop_server() {
  end_server "$dir/mariadbd.pid" "${1:--TERM}"
}

# Runs the server on the data folder of DIR, with the options its start was
# given, and waits until it answers.
launch_server() {
  options=""
  [ -f "$dir/options" ] && options=$(cat "$dir/options")
  # shellcheck disable=SC2086 # one option a word
  mariadbd --no-defaults --user=root --datadir="$dir/data" --tmpdir="$dir/tmp" \
    --bind-address="$address" --port="$port" --socket="$dir/mariadbd.sock" \
    --pid-file="$dir/mariadbd.pid" --log-error="$dir/mariadbd.err" \
    --skip-name-resolve --innodb-log-file-size=4M \
    --innodb-buffer-pool-size=128M --innodb-flush-log-at-trx-commit=0 \
    --max-connections=1000 --character-set-server=gbk \
    --collation-server=gbk_chinese_ci $options >/dev/null 2>&1 &
  i=0
  until mariadb-admin --no-defaults -uroot --socket="$dir/mariadbd.sock" ping >/dev/null 2>&1; do
    i=$((i + 1))
    if [ $i -gt 300 ]; then
      echo "throwaway MariaDB did not start; see $dir/mariadbd.err" >&2
      cat "$dir/mariadbd.err" >&2 || true
      exit 1
    fi
    sleep 0.1
  done
}

case "$cmd" in
  start)
    address=${3:?address}
    port=${4:-3306}
    stop_server
    remove_data
    # A temporary folder of its own: two servers set up at once in one /tmp
    # have been seen to remove each other's temporary tables.
    mkdir -p "$dir" "$dir/tmp"
    shift $(( $# < 4 ? $# : 4 ))
    echo "$*" >"$dir/options"
    if [ -d /dev/shm ] && [ -w /dev/shm ] && memory=$(mktemp -d /dev/shm/kasvel-testdb.XXXXXX 2>/dev/null); then
      ln -s "$memory" "$dir/data"
    fi
    mariadb-install-db --no-defaults --auth-root-authentication-method=normal \
      --skip-test-db --datadir="$dir/data" --tmpdir="$dir/tmp" --user=root >"$dir/install.log" 2>&1
    launch_server
    open_root_account "$dir/mariadbd.sock"
    echo "throwaway MariaDB on $address:$port (folder $dir)"
    ;;
  restart)
    # The same data, a new run of the server (its connection ids begin again).
    address=${3:?address}
    port=${4:-3306}
    stop_server
    launch_server
    ;;
  crash)
    # In the middle of whatever it writes; it recovers from its logs.
    address=${3:?address}
    port=${4:-3306}
    stop_server -KILL
    launch_server
    ;;
  halt)
    stop_server
    ;;
  stop)
    stop_server
    remove_data
    ;;
  *)
    echo "usage: $0 start|restart|crash DIR ADDRESS [PORT] | halt|stop DIR" >&2
    exit 2
    ;;
esac
