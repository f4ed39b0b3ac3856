# Sourced by the scripts that run throwaway servers.

# end_server PID_FILE [SIGNAL]: sends SIGNAL (TERM when not given) to the
# server whose id the file holds, waits up to 30 s for it to end, then
# kills it.
end_server() {
  if [ -f "$1" ]; then
    pid=$(cat "$1" 2>/dev/null || true)
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "${2:--TERM}" "$pid" 2>/dev/null || true
      i=0
      while kill -0 "$pid" 2>/dev/null && [ $i -lt 300 ]; do
        sleep 0.1; i=$((i + 1))
      done
      kill -9 "$pid" 2>/dev/null || true
    fi
  fi
}

# open_root_account SOCKET: root may connect over TCP from anywhere without a
# password. install-db makes anonymous accounts that would shadow root over
# TCP: they go.
open_root_account() {
  mariadb --no-defaults -uroot --socket="$1" <<SQL
DELETE FROM mysql.global_priv WHERE User='';
CREATE USER IF NOT EXISTS 'root'@'%' IDENTIFIED BY '';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'%' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
}
