# shellcheck shell=bash
# What the run command's shell tests share: the run's libraries, a temporary
# home folder (so the run's data folder is the test's own) and the checks.
#   source run_test_support.sh SOURCE-DIR BIN-DIR
# Sets source_dir, bin, work (removed by run_test_cleanup), HOME, dir (the
# run's MariaDB folder) and mail_dir (the run's mail sink); gives the Xvfb
# tests their display, waits and clean-up (below).
source_dir=$1
bin=$2
# shellcheck source=scripts/lib/mariadb-server.sh
source "$source_dir/scripts/lib/mariadb-server.sh"
# shellcheck source=scripts/lib/run-database.sh
source "$source_dir/scripts/lib/run-database.sh"
# shellcheck source=scripts/lib/mail-server.sh
source "$source_dir/scripts/lib/mail-server.sh"

# The program's modules look for the camera libraries as the run lets them.
LD_LIBRARY_PATH=$(run_camera_library_path "$bin")
export LD_LIBRARY_PATH

work=$(mktemp -d)
export HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$HOME"
dir=$HOME/.local/share/zentrel/mariadb
mail_dir=$HOME/.local/share/zentrel/mail

# Stops a server the test left and removes its files.
run_test_cleanup() {
  run_db_stop
  mariadb_stop "$dir"
  mail_stop "$mail_dir"
  rm -rf "$work"
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
expect() {  # KEY VALUE: the check program reported KEY=VALUE
  grep -qx "$1=$2" "$work/check.out" || { cat "$work/check.out" >&2; fail "expected $1=$2"; }
}
sink_running() {
  pgrep -f -- "mail-sink.py $mail_dir" >/dev/null
}
server_running() {
  pgrep -f -- "--datadir=$dir/data" >/dev/null
}
# Starts the modules as the program does and reports what MainDB reached.
check_program() {
  "$bin/main_db_check" "Demo plate" >"$work/check.out" 2>"$work/check.err" \
    || { cat "$work/check.err" >&2; fail "main_db_check failed"; }
}

# For the tests that run the program under Xvfb: the run's process ($run)
# and Xvfb's ($xvfb), killed by run_test_cleanup_display with what
# run_test_cleanup removes.
xvfb=""
run=""
run_test_cleanup_display() {
  if [ -n "$run" ]; then
    pkill -KILL -P "$run" 2>/dev/null || true
    kill -KILL "$run" 2>/dev/null || true
  fi
  run_test_cleanup
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
}

# Waits up to SECONDS for the command to succeed.
within() {
  local seconds=$1
  shift
  for _ in $(seq 1 $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
gone() { ! kill -0 "$1" 2>/dev/null; }

# Starts Xvfb with a screen of GEOMETRY on a free display (Xvfb picks it and
# writes its number once it serves it); exports DISPLAY and the xcb platform.
# Servers started at the same moment by tests running side by side can pick
# the same display, so the starts take turns (a lock in the temporary folder).
run_test_start_xvfb() {
  local lock
  exec {lock}>"${TMPDIR:-/tmp}/zentrel-xvfb-start.lock"
  flock -w 60 "$lock" || fail "another test holds the Xvfb start lock"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  within 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  DISPLAY=:$(cat "$work/display")
  export DISPLAY QT_QPA_PLATFORM=xcb
  within 20 xwininfo -root -display "$DISPLAY" >/dev/null 2>&1 || fail "Xvfb does not answer on $DISPLAY"
  flock -u "$lock"
  exec {lock}>&-
}

# For the tests that run scripts/run on the simulated instrument: a private
# runtime folder (the simulator's links and socket) and a clean-up that also
# kills a simulator the run left (the check has failed already then).
run_test_simulated_run() {
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset XDG_CONFIG_HOME ZENTREL_SIM_PORTS ZENTREL_SIM_SOCKET
  trap run_test_cleanup_simulated_run EXIT
}
run_test_cleanup_simulated_run() {
  if [ -f "$XDG_RUNTIME_DIR/zentrel/sim/pid" ]; then
    kill -KILL "$(cat "$XDG_RUNTIME_DIR/zentrel/sim/pid")" 2>/dev/null || true
  fi
  run_test_cleanup_display
}

# The first set-up's calibration results in the settings folder CONFIG.
expect_calibrated() {
  local config=$1 key file
  for key in PlateExposure DefaultLaserExposurePosition MaskCenterX PlatePositionX DPM CenterOffsetInMMX \
    LaserPositionX ImToPicX_Order ImToPicY_C_0; do
    grep -q "^$key=" "$config/Demo.ini" || fail "no $key in the instrument settings"
  done
  for file in Demo.bgr Demo.cpt Demo.tab; do
    [ -s "$config/$file" ] || fail "no calibration file $file"
  done
}
