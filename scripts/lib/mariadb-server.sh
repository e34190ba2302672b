# shellcheck shell=bash
# Shared by the scripts that run a private MariaDB server of their own (the
# tests' throw-away server and the run command's lasting one). Source it; the
# functions work on a server folder DIR:
#   data/        the server's data (mariadb-install-db)
#   mysqld.sock  its socket, server.pid, server.log, server.out
#   port         the TCP port (on 127.0.0.1 only)
#   password     the root password (mode 600)
#   client.cnf   a [client] option file for the mariadb tools (mode 600)
# The folder and its files are made owner-only (umask 077).

# shellcheck source=scripts/lib/stop-process.sh
source "$(dirname "${BASH_SOURCE[0]}")/stop-process.sh"

# Fails with a message when a server tool is missing; puts /usr/sbin on PATH.
mariadb_check_tools() {
  local tool
  for tool in mariadbd mariadb-install-db mariadb mariadb-admin; do
    if ! command -v "$tool" >/dev/null && [ ! -x "/usr/sbin/$tool" ]; then
      echo "$(basename "$0"): $tool is missing (run scripts/install-deps)" >&2
      return 1
    fi
  done
  export PATH="$PATH:/usr/sbin"
}

# The options that run mariadbd and mariadb-install-db as root when started by root.
mariadb_as_user() {
  if [ "$(id -u)" -eq 0 ]; then echo --user=root; fi
}

# Makes a new data folder in DIR (which must not hold one).
mariadb_install() {
  local dir=$1
  # Each server keeps its temporary tables in a folder of its own: with the
  # shared /tmp a bootstrap beside other servers once lost one of them
  # ("Could not remove temporary table", "Unknown table 'mysql.tmp_user_sys'").
  mkdir -p "$dir/tmp"
  # shellcheck disable=SC2046
  mariadb-install-db --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" --auth-root-authentication-method=normal \
    --skip-test-db $(mariadb_as_user) >"$dir/install.log" 2>&1 \
    || { echo "$(basename "$0"): mariadb-install-db failed:" >&2; cat "$dir/install.log" >&2; return 1; }
}

# A port is in use when any socket (IPv4 or IPv6) has it at either end.
mariadb_port_in_use() {
  local hex
  hex=$(printf ':%04X ' "$1")
  grep -q "$hex" /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

# A port is taken when a socket listens on it. Connections that ended on it
# (the server's own, closing) do not keep a new server from it.
mariadb_port_listening() {
  awk -v port="$(printf '%04X' "$1")" \
    'FNR > 1 { split($2, local, ":"); if (local[2] == port && $4 == "0A") found = 1 } END { exit !found }' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

# Starts mariadbd on DIR's data, on 127.0.0.1 only: on port PREFERRED when it
# is given and free, else on a random free port other than 3306. Writes the
# port to DIR/port once the server answers on its socket.
mariadb_launch() {
  local dir=$1 preferred=${2:-} socket="$1/mysqld.sock" port pid attempt
  for attempt in 0 1 2 3 4 5 6 7 8; do
    if [ "$attempt" -eq 0 ]; then
      [ -n "$preferred" ] || continue
      port=$preferred
      mariadb_port_listening "$port" && continue
    else
      port=$((20000 + RANDOM % 40000))
      mariadb_port_in_use "$port" && continue
    fi
    # Detached from the caller's output and session, so a test runner waiting
    # for the script's output to end is not held by the server, and a closed
    # terminal does not take it down before the caller stops it.
    # shellcheck disable=SC2046
    mkdir -p "$dir/tmp"
    setsid mariadbd --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" --bind-address=127.0.0.1 --port="$port" \
      --socket="$socket" --pid-file="$dir/server.pid" --log-error="$dir/server.log" \
      --skip-log-bin --skip-name-resolve --innodb-buffer-pool-size=64M \
      --innodb-log-file-size=16M --max-connections=500 $(mariadb_as_user) \
      </dev/null >>"$dir/server.out" 2>&1 &
    pid=$!
    for _ in $(seq 1 300); do
      # ping answers for a running server whatever the login.
      if mariadb-admin --no-defaults --socket="$socket" -uroot ping >/dev/null 2>&1; then
        printf '%s\n' "$port" >"$dir/port"
        return 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  echo "$(basename "$0"): mariadbd did not start; its log:" >&2
  cat "$dir/server.log" >&2 || true
  return 1
}

# A new random password.
mariadb_new_password() {
  head -c 24 /dev/urandom | base64 | tr -d '/+='
}

# Gives root the password held in FILE (default DIR/password), from 127.0.0.1
# and over the socket. The server must still let root in over the socket
# without a password (a new data folder).
mariadb_set_root_password() {
  local dir=$1 password
  password=$(cat "${2:-$dir/password}")
  mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot <<SQL
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1';
ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
ALTER USER 'root'@'localhost' IDENTIFIED BY '$password';
FLUSH PRIVILEGES;
SQL
}

# Writes DIR/client.cnf for the server's current port and password.
mariadb_write_client_config() {
  local dir=$1
  printf '[client]\nhost=127.0.0.1\nport=%s\nuser=root\npassword=%s\n' \
    "$(cat "$dir/port")" "$(cat "$dir/password")" >"$dir/client.cnf"
}

# Stops the server running on DIR, if any, and waits until it has ended.
mariadb_stop() {
  local dir pid
  dir=$(cd "$1" 2>/dev/null && pwd) || return 0
  [ -f "$dir/server.pid" ] || return 0
  pid=$(cat "$dir/server.pid")
  # Only the mariadbd of this folder's data is ours to stop: a stale number
  # may have been reused, also by the server of another folder.
  if [ -n "$pid" ] && grep -qs mariadbd "/proc/$pid/comm" &&
    tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "--datadir=$dir/data"; then
    stop_process "$pid" 300
  fi
  rm -f "$dir/server.pid"
}
