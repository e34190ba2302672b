# shellcheck shell=bash
# The run command's own MariaDB server, kept between runs in the user's data
# folder: ${XDG_DATA_HOME:-~/.local/share}/zentrel/mariadb (owner-only; the
# layout of scripts/lib/mariadb-server.sh). Never the system's server: it runs
# with --no-defaults on its own socket and on 127.0.0.1 only, on a port chosen
# once (a new one only when another program holds it). The root password is
# generated when the data folder is made and kept in the folder's "password".
# Source it after scripts/lib/mariadb-server.sh (and, for run_with_database,
# scripts/lib/mail-server.sh and scripts/lib/run-mail.sh).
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
#     starts the server as run_db_start does and the mail sink beside it
#     (scripts/lib/run-mail.sh, the alarm settings in the program settings'
#     folder, run_settings_dir), runs BIN-DIR/zentrel with the arguments and stops
#     both when the program ends, however it ends (also on a crash). INT,
#     TERM and HUP to the run are passed on to the program. Leaves the
#     calling shell through its exit, with the program's status. While
#     another run holds the folder's lock it starts only the program
#     (run_only_program_if_busy): the program's single-instance check brings
#     the running program to the front and ends with 0.
#   run_set_traps STOPS, run_child [NAME=VALUE...] COMMAND..., run_program
#   BIN-DIR ARGUMENT...
#     the parts of run_with_database that other runs share (the simulated
#     instrument's run, scripts/lib/run-simulator.sh): the traps, a child that
#     the run waits for and passes the signals to, the program as such a child.
# The functions expect "set -e".

# The program's settings folder, as the program finds it: $XDG_CONFIG_HOME
# (absolute only, else ~/.config) + "/zentrel".
run_settings_dir() {
  local base=${XDG_CONFIG_HOME:-}
  [[ $base == /* ]] || base=$HOME/.config
  echo "$base/zentrel"
}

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

# Takes the data folder's lock, which the run holds until run_db_stop;
# fails when another run holds it.
run_db_lock() {
  local dir
  [ -z "${RUN_DB_LOCKED:-}" ] || return 0
  dir=$(run_db_dir)
  (umask 077 && mkdir -p "$dir" && touch "$dir/lock")
  chmod 700 "$dir"
  exec {RUN_DB_LOCK}>"$dir/lock"
  if ! flock -n "$RUN_DB_LOCK"; then
    exec {RUN_DB_LOCK}>&-
    return 1
  fi
  RUN_DB_LOCKED=1
}

run_db_start() {
  local bin=$1 plate=$2 dir previous=""
  mariadb_check_tools
  dir=$(run_db_dir)
  if ! run_db_lock; then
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
  RUN_DB_DIR="" RUN_DB_LOCKED=""
}

# Waits until the process PID has ended, however often a signal trap
# interrupts the wait, and returns its exit status.
run_wait_for() {
  local pid=$1 status=0
  while kill -0 "$pid" 2>/dev/null; do
    wait "$pid" || true
  done
  wait "$pid" || status=$?
  return "$status"
}

# The run's trap for SIGNAL: passes it on to the program once that runs,
# before that the run ends with STATUS (and its EXIT trap stops the server).
run_pass_on() {
  if [ -n "${RUN_PROGRAM:-}" ]; then
    kill -"$1" "$RUN_PROGRAM" 2>/dev/null || true
  else
    exit "$2"
  fi
}

# The library path with the build's lib folder (beside BIN) in front.
run_camera_library_path() {
  echo "$(cd "$1/../lib" && pwd)${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
}

# Sets the run's traps: EXIT runs STOPS (the run's servers stopped however it
# ends), INT, TERM and HUP are passed on to the child the run waits for.
run_set_traps() {
  RUN_PROGRAM=""
  # shellcheck disable=SC2064
  trap "$1" EXIT
  trap 'run_pass_on INT 130' INT
  trap 'run_pass_on TERM 143' TERM
  trap 'run_pass_on HUP 129' HUP
}

# Runs [NAME=VALUE...] COMMAND [ARGUMENT...] as a child that the run waits
# for; a status other than 0 ends the run with that status. bash runs a trap
# only once the foreground command has ended, so a command in the foreground
# would keep a TERM or HUP to the run (and the servers) waiting until it ends
# (for the program: until its window is closed). A child started with "&"
# ignores INT and QUIT and reads /dev/null in a script, so both dispositions
# and the input are given back.
run_child() {
  local status=0
  env --default-signal=INT,QUIT "$@" <&0 &
  RUN_PROGRAM=$!
  run_wait_for "$RUN_PROGRAM" || status=$?
  RUN_PROGRAM=""
  [ "$status" -eq 0 ] || exit "$status"
}

# BIN-DIR/zentrel with the arguments, as run_child runs it. The camera makers'
# libraries of the simulated instrument lie in the build's lib folder; the
# program looks for them on the library path.
run_program() {
  local bin=$1
  shift
  run_child LD_LIBRARY_PATH="$(run_camera_library_path "$bin")" "$bin/zentrel" "$@"
}

# While another run holds the data folder, its servers are that run's: this
# run starts only the program, whose single-instance check hands over to the
# running program (it comes to the front) and ends with 0.
run_only_program_if_busy() {
  local bin=$1
  shift
  mariadb_check_tools
  run_db_lock && return 0
  echo "$(basename "$0"): another run is using the database server in $(run_db_dir);" \
    "starting only the program, which brings the running one to the front" >&2
  run_program "$bin" "$@"
  exit 0
}

run_with_database() {
  local bin=$1 plate=$2
  shift 2
  run_set_traps 'run_mail_stop; run_db_stop'
  run_only_program_if_busy "$bin" "$@"
  run_db_start "$bin" "$plate"
  run_mail_start "$(run_settings_dir)"
  run_program "$bin" "$@"
  exit 0
}
