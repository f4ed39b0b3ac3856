#!/bin/sh
# Starts or stops a throwaway MariaDB server for the tests.
#
#   db_server.sh start DIR ADDRESS   data folder in DIR, listening on ADDRESS:3306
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

stop_server() {
  if [ -f "$dir/mariadbd.pid" ]; then
    pid=$(cat "$dir/mariadbd.pid" 2>/dev/null || true)
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      i=0
      while kill -0 "$pid" 2>/dev/null && [ $i -lt 300 ]; do
        sleep 0.1; i=$((i + 1))
      done
      kill -9 "$pid" 2>/dev/null || true
    fi
  fi
}

case "$cmd" in
  start)
    address=${3:?address}
    stop_server
    remove_data
    mkdir -p "$dir"
    if [ -d /dev/shm ] && [ -w /dev/shm ] && memory=$(mktemp -d /dev/shm/kasvel-testdb.XXXXXX 2>/dev/null); then
      ln -s "$memory" "$dir/data"
    fi
    mariadb-install-db --no-defaults --auth-root-authentication-method=normal \
      --skip-test-db --datadir="$dir/data" --user=root >"$dir/install.log" 2>&1
    mariadbd --no-defaults --user=root --datadir="$dir/data" \
      --bind-address="$address" --port=3306 --socket="$dir/mariadbd.sock" \
      --pid-file="$dir/mariadbd.pid" --log-error="$dir/mariadbd.err" \
      --skip-name-resolve --innodb-log-file-size=4M \
      --innodb-buffer-pool-size=128M --innodb-flush-log-at-trx-commit=0 \
      --max-connections=1000 --character-set-server=gbk \
      --collation-server=gbk_chinese_ci >/dev/null 2>&1 &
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
    # install-db makes anonymous accounts that would shadow root over TCP.
    mariadb --no-defaults -uroot --socket="$dir/mariadbd.sock" <<SQL
DELETE FROM mysql.global_priv WHERE User='';
CREATE USER IF NOT EXISTS 'root'@'%' IDENTIFIED BY '';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'%' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
    echo "throwaway MariaDB on $address:3306 (folder $dir)"
    ;;
  stop)
    stop_server
    remove_data
    ;;
  *)
    echo "usage: $0 start DIR ADDRESS | stop DIR" >&2
    exit 2
    ;;
esac
