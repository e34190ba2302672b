# shellcheck shell=bash
# The run command's simulated instrument: zentrel-sim as the instrument of
# model 2 (stepper controller "motor", relay board "relay", heater relay board
# "heater", plate hotel "hotel"), its lines linked in the folder "links" and
# the camera and GPIO stand-ins' socket "socket" of the owner-only folder
# ${XDG_RUNTIME_DIR}/zentrel/sim (without XDG_RUNTIME_DIR: ${TMPDIR:-/tmp}/
# zentrel-$UID/sim). The world lasts as long as the run; the settings that
# point the program at it are made by demo_instrument (in the user's settings
# folder) and kept between runs. Source it after scripts/lib/run-database.sh.
#
#   run_sim_start BIN-DIR [--model N NAME=KIND...]
#     stops a simulator left over from a killed run, starts BIN-DIR/zentrel-sim
#     (by default the model-2 instrument above, else the model and lines
#     given), waits for its "ready" and exports ZENTREL_SIM_PORTS (the links'
#     folder) and ZENTREL_SIM_SOCKET (the socket). RUN_SIM_TIME_FACTOR, when
#     set, is the world's time factor (0.01: the instrument a hundred times
#     faster; the tests' runs), else the world runs in real time.
#   run_sim_stop
#     stops the simulator (it removes its links and socket).
#   run_sim_ask BIN-DIR WORDS...
#     sends the words as one request to the running simulator (zentrel-sim
#     --ask): its answer on the standard output, a refusal on the error
#     output and the status 1.
#   run_with_instrument BIN-DIR PLATE-FILE FRESH ARGUMENT...
#     as run_with_database, with the simulator started beside the database
#     server and the mail sink, then BIN-DIR/demo_instrument (--fresh when
#     FRESH is not empty): the first set-up and calibration when they are
#     missing; then the demo plate (seed RUN_SIM_PLATE_SEED) laid on the stage
#     and BIN-DIR/zentrel run with the arguments. One EXIT trap stops simulator, sink and server however
#     the run ends. While another run holds the database folder, only the
#     program starts (run_only_program_if_busy, scripts/lib/run-database.sh).
#   run_with_two_sided BIN-DIR PLATE-FILE
#     the same on the two-sided instrument (zentrel-sim --model 5 with the
#     servo drives AX, AY, BX, BY), on settings of its own: XDG_CONFIG_HOME
#     is the folder "zentrel-two-sided" in the user's settings folder
#     (run_two_sided_config), so the model-2 settings stay as they are;
#     BIN-DIR/demo_instrument --two-sided sets it up; a demo plate is laid on
#     each side (seeds RUN_SIM_PLATE_SEED and the next); both instrument
#     windows and the front panel open.
# The functions expect "set -e".

# shellcheck source=scripts/lib/stop-process.sh
source "$(dirname "${BASH_SOURCE[0]}")/stop-process.sh"

# The seed of the demo plate that each run lays on the stage.
RUN_SIM_PLATE_SEED=7

run_sim_dir() {
  local base
  if [[ ${XDG_RUNTIME_DIR:-} == /* ]]; then
    base=$XDG_RUNTIME_DIR/zentrel
  else
    base=${TMPDIR:-/tmp}/zentrel-$(id -u)
  fi
  echo "$base/sim"
}

# Makes FOLDER owner-only, refusing one that is a link or another user's
# (a shared temporary folder could hold one laid there by someone else).
run_sim_private_folder() {
  local folder=$1
  (umask 077 && mkdir -p "$folder")
  if [ -L "$folder" ] || [ ! -O "$folder" ]; then
    echo "$(basename "$0"): $folder is not a folder of this user's own" >&2
    return 1
  fi
  chmod 700 "$folder"
}

# Stops the simulator of the folder's pid file, when that process is a
# zentrel-sim serving this folder's socket.
run_sim_stop_in() {
  local dir=$1 pid
  [ -f "$dir/pid" ] || return 0
  pid=$(cat "$dir/pid")
  if [ -n "$pid" ] && grep -qs zentrel-sim "/proc/$pid/comm" &&
    tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "$dir/socket"; then
    stop_process "$pid" 100
  fi
  rm -f "$dir/pid"
}

run_sim_start() {
  local bin=$1 dir pid
  shift
  local world=("$@")
  [ ${#world[@]} -gt 0 ] || world=(--model 2 motor=vxm relay=relay heater=heater hotel=hotel)
  dir=$(run_sim_dir)
  run_sim_private_folder "$(dirname "$dir")"
  run_sim_private_folder "$dir"
  run_sim_stop_in "$dir"
  rm -rf "$dir/links" "$dir/socket"
  mkdir "$dir/links"
  (
    # The simulator must not hold the database folder's lock: it is the
    # run's alone.
    if [ -n "${RUN_DB_LOCK:-}" ]; then exec {RUN_DB_LOCK}>&-; fi
    exec "$bin/zentrel-sim" --links "$dir/links" --socket "$dir/socket" "${world[@]}" \
      ${RUN_SIM_TIME_FACTOR:+--time-factor "$RUN_SIM_TIME_FACTOR"} >"$dir/out" 2>"$dir/err" </dev/null
  ) &
  pid=$!
  echo "$pid" >"$dir/pid"
  RUN_SIM_DIR=$dir
  for _ in $(seq 1 300); do
    grep -qx ready "$dir/out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -qx ready "$dir/out"; then
    echo "$(basename "$0"): the simulated instrument did not start: $(cat "$dir/err")" >&2
    return 1
  fi
  export ZENTREL_SIM_PORTS=$dir/links ZENTREL_SIM_SOCKET=$dir/socket
}

run_sim_stop() {
  [ -n "${RUN_SIM_DIR:-}" ] || return 0
  run_sim_stop_in "$RUN_SIM_DIR"
  RUN_SIM_DIR=""
}

run_sim_ask() {
  local bin=$1
  shift
  ZENTREL_SIM_SOCKET=$(run_sim_dir)/socket "$bin/zentrel-sim" --ask "$@"
}

run_with_instrument() {
  local bin=$1 plate=$2 fresh=$3
  shift 3
  run_set_traps 'run_sim_stop; run_mail_stop; run_db_stop'
  run_only_program_if_busy "$bin" "$@"
  run_db_start "$bin" "$plate"
  run_mail_start "$(run_settings_dir)"
  run_sim_start "$bin"
  run_child LD_LIBRARY_PATH="$(run_camera_library_path "$bin")" "$bin/demo_instrument" ${fresh:+--fresh}
  run_sim_ask "$bin" STAGE plate "$RUN_SIM_PLATE_SEED" >/dev/null
  run_program "$bin" "$@"
  exit 0
}

# The two-sided run's settings base (XDG_CONFIG_HOME): beside the user's.
run_two_sided_config() {
  local base=${XDG_CONFIG_HOME:-}
  [[ $base == /* ]] || base=$HOME/.config
  echo "$base/zentrel-two-sided"
}

run_with_two_sided() {
  local bin=$1 plate=$2
  XDG_CONFIG_HOME=$(run_two_sided_config)
  export XDG_CONFIG_HOME
  mkdir -p "$XDG_CONFIG_HOME"
  run_set_traps 'run_sim_stop; run_mail_stop; run_db_stop'
  run_db_start "$bin" "$plate"
  run_mail_start "$(run_settings_dir)"
  run_sim_start "$bin" --model 5 AX=servo AY=servo BX=servo BY=servo
  run_child LD_LIBRARY_PATH="$(run_camera_library_path "$bin")" "$bin/demo_instrument" --two-sided
  run_sim_ask "$bin" STAGE A plate "$RUN_SIM_PLATE_SEED" >/dev/null
  run_sim_ask "$bin" STAGE B plate "$((RUN_SIM_PLATE_SEED + 1))" >/dev/null
  run_program "$bin"
  exit 0
}
