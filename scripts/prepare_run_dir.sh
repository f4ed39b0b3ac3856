#!/bin/sh
# Prepares a run directory for the program:
#   viru.ini       shop name and database names (GBK, as the program reads it)
#   ipconfig.txt   the database host, 127.0.0.1
#   seething.txt   a random password of the local database (mode 0600)
#   tixo.ini       how the reminder viewer tixo reaches that database: port,
#                  account and password (mode 0600)
#   mysql/bin/mysqld   a launcher that starts MariaDB on mysql/data, loopback only
#   mysql/data     a data folder with the schema and the administrator "admin",
#                  whose password is printed once
#   tiaomatel/piliang  the folders the barcode pictures are written into
# Whatever already exists is kept, so running it again changes nothing.
#
#   prepare_run_dir.sh RUN_DIR PATH_TO_kasvel-passwd
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
run=${1:?run directory}
passwd_tool=${2:?kasvel-passwd}
mkdir -p "$run"
run=$(cd "$run" && pwd)
umask 077

store_db=kasvel_store
shop_db=kasvel_shop

if [ ! -f "$run/viru.ini" ]; then
  printf '[shop]\r\nName=我的小店\r\nName word=%s\r\nIs word=%s\r\nConsole=假\r\nSmall ticket printing=假\r\nCustomer display=假\r\nNumerical 1=1\r\n' \
    "$store_db" "$shop_db" | iconv -f UTF-8 -t GBK > "$run/viru.ini"
  chmod 644 "$run/viru.ini"
fi
[ -f "$run/ipconfig.txt" ] || { printf '127.0.0.1' > "$run/ipconfig.txt"; chmod 644 "$run/ipconfig.txt"; }
if [ ! -s "$run/seething.txt" ]; then
  openssl rand -hex 16 | tr -d '\n' > "$run/seething.txt"
fi
chmod 600 "$run/seething.txt"
# The reminder viewer reaches the run directory's own server with the
# program's account. printf is the shell's own, so the password is on no
# command line.
if [ ! -f "$run/tixo.ini" ]; then
  printf '[tixo]\r\nPort=3306\r\nUser=root\r\nPassword=%s\r\n' "$(cat "$run/seething.txt")" \
    > "$run/tixo.ini"
fi
chmod 600 "$run/tixo.ini"

# The program writes barcode pictures into these folders but never makes them.
mkdir -p "$run/tiaomatel/piliang"
chmod 755 "$run/tiaomatel" "$run/tiaomatel/piliang"

# The launcher the program starts when no local server runs. It finds its
# data folder relative to itself, so the run directory can move.
mkdir -p "$run/mysql/bin"
cat > "$run/mysql/bin/mysqld" <<'LAUNCHER'
#!/bin/sh
# Starts the shop's local MariaDB server on 127.0.0.1:3306.
here=$(cd "$(dirname "$0")/.." && pwd)
user_opt=""
[ "$(id -u)" -eq 0 ] && user_opt="--user=root"
exec mariadbd --no-defaults $user_opt --datadir="$here/data" \
  --bind-address=127.0.0.1 --port=3306 --socket="$here/mysqld.sock" \
  --pid-file="$here/mysqld.pid" --log-error="$here/mysqld.err" \
  --skip-name-resolve --character-set-server=gbk --collation-server=gbk_chinese_ci \
  --innodb-log-file-size=16M "$@"
LAUNCHER
chmod 755 "$run/mysql/bin/mysqld"

if [ ! -d "$run/mysql/data/mysql" ]; then
  echo "initialising the local database in $run/mysql/data"
  user_opt=""
  [ "$(id -u)" -eq 0 ] && user_opt="--user=root"
  # Built in a side folder and moved into place only when complete, so a
  # failed run leaves nothing that a second run would take as ready.
  new="$run/mysql/data.new"
  rm -rf "$new"
  mariadb-install-db --no-defaults $user_opt --auth-root-authentication-method=normal \
    --skip-test-db --datadir="$new" > "$run/mysql/install.log" 2>&1
  sock="$run/mysql/setup.sock"
  trap 'kill $(cat "$run/mysql/setup.pid" 2>/dev/null) 2>/dev/null || true; rm -f "$run/mysql/setup.cnf"' EXIT
  mariadbd --no-defaults $user_opt --datadir="$new" --skip-networking \
    --socket="$sock" --pid-file="$run/mysql/setup.pid" \
    --log-error="$run/mysql/setup.err" --character-set-server=gbk \
    --collation-server=gbk_chinese_ci >/dev/null 2>&1 &
  i=0
  until mariadb-admin --no-defaults -uroot --socket="$sock" ping >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -gt 300 ] && { echo "MariaDB did not start: see $run/mysql/setup.err" >&2; exit 1; }
    sleep 0.1
  done
  db_password=$(cat "$run/seething.txt")
  admin_password=$(openssl rand -base64 12 | tr -dc 'A-Za-z0-9' | cut -c1-10)
  admin_hash=$(printf '%s\n' "$admin_password" | "$passwd_tool")
  sql() { mariadb --no-defaults -uroot --socket="$sock" "$@"; }
  # Only the accounts the program and its administrator use are kept:
  # install-db also makes root@::1, root@<host name> and anonymous accounts
  # without a password. mariadb.sys owns the system views and cannot log in.
  sql <<SQL
DELETE FROM mysql.global_priv
  WHERE NOT (User='root' AND Host IN ('localhost','127.0.0.1'))
    AND NOT (User='mariadb.sys' AND Host='localhost');
CREATE DATABASE $store_db CHARACTER SET gbk;
CREATE DATABASE $shop_db CHARACTER SET gbk;
CREATE OR REPLACE USER 'root'@'127.0.0.1' IDENTIFIED BY '$db_password';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
  sql "$store_db" < "$root/db/store.sql"
  sql "$shop_db" < "$root/db/shop.sql"
  sql --default-character-set=utf8mb4 "$store_db" <<SQL
INSERT INTO hydl SET xm1='admin', mm1='$admin_hash', glylx1='管理员';
SQL
  # The password goes to the tools on standard input or in a file only we
  # can read, never on a command line that every local user can see.
  sql <<SQL
ALTER USER 'root'@'localhost' IDENTIFIED BY '$db_password';
FLUSH PRIVILEGES;
SQL
  client_cnf="$run/mysql/setup.cnf"
  printf '[client]\nuser=root\npassword=%s\nsocket=%s\n' "$db_password" "$sock" > "$client_cnf"
  chmod 600 "$client_cnf"
  mariadb-admin --defaults-file="$client_cnf" shutdown
  rm -f "$client_cnf"
  trap - EXIT
  rm -f "$run/mysql/setup.err" "$run/mysql/setup.pid"
  mv "$new" "$run/mysql/data"
  echo
  echo "  administrator account: admin"
  echo "  password:              $admin_password"
  echo "  (shown only this once: note it down)"
  echo
fi
