# shellcheck shell=bash
# An unattended scan of the running program, asked for as the robot-switch
# program asks: source after scripts/lib/run-database.sh and
# scripts/lib/run-simulator.sh.
#
#   run_scan BIN-DIR NUMBER
#     lays the simulated plate (seed RUN_SIM_PLATE_SEED) on the stage of the
#     running simulated instrument, sends "VelmarMessage" NUMBER 0 through
#     BIN-DIR/zentrel-send, waits for the program's answer that the run has
#     ended (at most RUN_SCAN_TIMEOUT_MS, default 30 minutes) and prints the
#     id of the newest plate named NUMBER in the run's demo database. Returns
#     1 with a message when the program refuses the run, does not answer in
#     time, or saved no such plate.

run_scan() {
  local bin=$1 number=$2 answer status=0 id cnf
  run_sim_ask "$bin" STAGE plate "$RUN_SIM_PLATE_SEED" >/dev/null
  # One connection: the program's message at the run's end goes back to it.
  answer=$("$bin/zentrel-send" --reply "${RUN_SCAN_TIMEOUT_MS:-1800000}" VelmarMessage "$number" 0) || status=$?
  if grep -qx "answer 0" <<<"$answer"; then
    echo "$(basename "$0"): the program did not start the run (a robot run is on, or \"Cytomat\" is off)" >&2
    return 1
  fi
  if [ "$status" -ne 0 ] || ! grep -qx "message VelmarMessage 1 0" <<<"$answer"; then
    echo "$(basename "$0"): the run did not end in time, or no program answers (is scripts/run running?)" >&2
    return 1
  fi
  cnf=$(run_db_dir)/client.cnf
  # NUMBER holds digits only (checked by the caller), so it is safe in the query.
  id=$(mariadb --defaults-file="$cnf" -N -B zentrel_demo \
    -e "SELECT id FROM plate WHERE name='$number' ORDER BY id DESC LIMIT 1")
  if [ -z "$id" ]; then
    echo "$(basename "$0"): the run ended, but no plate $number is in the database (see the program's log)" >&2
    return 1
  fi
  echo "$id"
}
