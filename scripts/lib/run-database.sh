# shellcheck shell=bash
# The run command's own MariaDB server, kept between runs in the user's data
# folder: ${XDG_DATA_HOME:-~/.local/share}/zentrel/mariadb (owner-only; the
# layout of scripts/lib/mariadb-server.sh). Never the system's server: it runs
# with --no-defaults on its own socket and on 127.0.0.1 only, on a port chosen
# once (a new one only when another program holds it). The root password is
# generated when the data folder is made and kept in the folder's "password".
# Source it after scripts/lib/mariadb-server.sh.
#
#   run_db_start BIN-DIR PLATE-FILE
#     takes the folder's lock (one run at a time), stops a server left over
#     from a run that was killed, makes the data folder when missing, starts
#     the server and runs BIN-DIR/demo_database, which makes the demo database
#     with the plate of PLATE-FILE once and registers and selects the server's
#     nick in the user's server list.
#   run_db_stop
#     stops the server; the data stays.
#   run_with_database BIN-DIR PLATE-FILE ARGUMENT...
#     starts the server as run_db_start does, runs BIN-DIR/zentrel with the
#     arguments and stops the server when the program ends, however it ends
#     (also on a crash, or when the run is interrupted or killed by a signal
#     it can catch). Leaves the calling shell through its exit.
# The functions expect "set -e".

run_db_dir() {
  local base=${XDG_DATA_HOME:-}
  # As the program does: a relative XDG_DATA_HOME is ignored.
  [[ $base == /* ]] || base=$HOME/.local/share
  echo "$base/zentrel/mariadb"
}

# Makes the data folder whole or not at all: a run stopped half-way leaves
# only data.new, which the next run remakes. The password of an earlier data
# folder goes with it.
run_db_install() {
  local dir=$1
  rm -rf "$dir/data.new" "$dir/data" "$dir/password" "$dir/password.new" "$dir/client.cnf"
  mkdir "$dir/data.new"
  mariadb_install "$dir/data.new"
  mv "$dir/data.new/data" "$dir/data"
  rm -rf "$dir/data.new"
}

# Gives root a generated password the first time the server runs on a new
# data folder; "password" is written once the server has taken it.
run_db_password() {
  local dir=$1
  [ -s "$dir/password" ] && return 0
  mariadb_new_password >"$dir/password.new"
  if ! mariadb_set_root_password "$dir" "$dir/password.new" >/dev/null; then
    echo "$(basename "$0"): cannot set the root password of the server in $dir" \
      "(remove the folder to start afresh)" >&2
    return 1
  fi
  mv "$dir/password.new" "$dir/password"
}

run_db_start() {
  local bin=$1 plate=$2 dir previous=""
  mariadb_check_tools
  dir=$(run_db_dir)
  (umask 077 && mkdir -p "$dir" && touch "$dir/lock")
  chmod 700 "$dir"
  exec {RUN_DB_LOCK}>"$dir/lock"
  if ! flock -n "$RUN_DB_LOCK"; then
    echo "$(basename "$0"): another run is using the database server in $dir" >&2
    return 1
  fi
  RUN_DB_DIR=$dir
  mariadb_stop "$dir"
  (
    umask 077
    [ -d "$dir/data" ] || run_db_install "$dir"
    [ -f "$dir/port" ] && previous=$(cat "$dir/port")
    # The server must not hold the lock: it is the run's alone.
    mariadb_launch "$dir" "$previous" {RUN_DB_LOCK}>&-
    run_db_password "$dir"
    mariadb_write_client_config "$dir"
    "$bin/demo_database" "$(cat "$dir/port")" "$dir/password" "$plate" ${previous:+"$previous"}
  )
}

run_db_stop() {
  [ -n "${RUN_DB_DIR:-}" ] || return 0
  mariadb_stop "$RUN_DB_DIR"
  exec {RUN_DB_LOCK}>&-
  RUN_DB_DIR=""
}

run_with_database() {
  local bin=$1 plate=$2
  shift 2
  trap run_db_stop EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP
  run_db_start "$bin" "$plate"
  "$bin/zentrel" "$@"
  exit
}
