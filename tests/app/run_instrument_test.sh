#!/usr/bin/env bash
# The run command on the simulated instrument, as a newcomer starts it in a
# fresh home folder, under Xvfb, with the programs of the tree under test
# (ZENTREL_RUN_BIN):
# - the first start sets the instrument up and calibrates it (the keys and
#   files of the calibration in the settings folder) and opens the
#   instrument window, the stage parked and the demo plate laid;
# - "--stage wet" prints the simulator's refusal, ends with 1 and leaves the
#   plate on the stage;
# - a second run while the first runs starts only the program: the first
#   program's window is restored and raised (its log says so), the second
#   run ends with 0 and the first run's program, simulator and server go on;
# - closing the run (TERM, as kill and timeout send it) leaves no zentrel-sim
#   and no mariadbd;
# - a second start skips the calibration and keeps its files.
#   run_instrument_test.sh SOURCE-DIR BIN-DIR
set -euo pipefail
# shellcheck source=tests/app/run_test_support.sh
source "$(dirname "$0")/run_test_support.sh" "$1" "$2"

run_test_simulated_run
config=$HOME/.config/zentrel
sim_socket=$XDG_RUNTIME_DIR/zentrel/sim/socket

ask() { ZENTREL_SIM_SOCKET=$sim_socket "$bin/zentrel-sim" --ask "$@"; }
# A top-level window of the program is mapped on the display.
window_shown() {
  local id
  for id in $(xwininfo -display "$DISPLAY" -root -children 2>/dev/null | awk '/\("zentrel" / {print $1}'); do
    xwininfo -display "$DISPLAY" -id "$id" 2>/dev/null | grep -q IsViewable && return 0
  done
  return 1
}
# FILE holds the line (settings files end their lines with CR LF).
has_line() { tr -d '\r' <"$1" | grep -qxF -- "$2"; }
parked() { [ "$(ask POSE)" = "0 0" ]; }
leftovers() {
  pgrep -f -- "$sim_socket" >/dev/null || pgrep -f -- "--datadir=$dir/data" >/dev/null
}

# Starts the run in the background as a user starts it.
start_run() {
  env --default-signal=INT,TERM,HUP ZENTREL_RUN_BIN="$bin" bash "$source_dir/scripts/run" \
    >"$work/run.out" 2>"$work/run.err" &
  run=$!
  # The run may end before its window shows; that fails at once.
  within 600 eval 'window_shown || gone "$run"'
  window_shown || { tail -30 "$work/run.err" >&2; fail "the instrument window did not show"; }
}

# Closes the run as kill does and checks that it took its servers along.
close_run() {
  kill -TERM "$run"
  within 30 gone "$run" || fail "the run did not end on TERM"
  run=""
  within 10 eval '! leftovers' || fail "the run left a zentrel-sim or a mariadbd"
}

run_test_start_xvfb 1600x1000x24

echo "first start: set-up, calibration, the window"
start_run
grep -q "calibrated; the results are in $config/Demo.ini" "$work/run.err" || fail "no calibration: $(cat "$work/run.err")"
has_line "$config/zentrel.ini" "GizmoModel=DRUV" || fail "no model in the main settings"
expect_calibrated "$config"
has_line "$HOME/.local/share/zentrel/Cytomat.ini" "Port=$XDG_RUNTIME_DIR/zentrel/sim/links/hotel" || fail "the hotel's port is not the simulator's"
[ -s "$HOME/.local/share/zentrel/models/corvel_fdeep.json" ] || fail "the judge's model is not installed"
[ "$(ask SCENE)" = "plate 59" ] || fail "the demo plate is not on the stage: $(ask SCENE)"
within 30 parked || fail "the stage is not parked: $(ask POSE)"
cp "$config/Demo.tab" "$work/first.tab"

echo "a stage the simulator does not know"
if ZENTREL_RUN_BIN=$bin bash "$source_dir/scripts/run" --stage wet >"$work/stage.out" 2>"$work/stage.err"; then
  fail "--stage wet succeeded"
fi
grep -q "usage: STAGE" "$work/stage.err" || fail "no refusal: $(cat "$work/stage.err")"
[ "$(ask SCENE)" = "plate 59" ] || fail "--stage wet changed the stage: $(ask SCENE)"
ZENTREL_RUN_BIN=$bin bash "$source_dir/scripts/run" --stage empty >/dev/null || fail "--stage empty was refused"
[ "$(ask SCENE)" = empty ] || fail "--stage empty left $(ask SCENE)"

echo "a second run while the first runs"
sim_pid=$(cat "$XDG_RUNTIME_DIR/zentrel/sim/pid")
server_pid=$(pgrep -f -- "--datadir=$dir/data")
program=$(pgrep -P "$run" -x zentrel) || fail "the program is not the run's child"
status=0
timeout 300 env ZENTREL_RUN_BIN="$bin" bash "$source_dir/scripts/run" >"$work/second.out" 2>"$work/second.err" ||
  status=$?
[ "$status" -eq 0 ] || fail "the second run ended with $status: $(cat "$work/second.err")"
grep -q "another run is using the database server in $dir; starting only the program" "$work/second.err" ||
  fail "the second run did not say that it starts only the program: $(cat "$work/second.err")"
if grep -q calibrat "$work/second.err"; then fail "the second run set the instrument up"; fi
within 30 grep -rqs "Restored on another start's request" "$HOME/.local/share/zentrel/log" ||
  fail "the first program was not asked to come to the front"
# Restored and raised; without a window manager on the display nothing
# becomes the active window.
grep -rqsE "Restored on another start's request: .* is normal and" "$HOME/.local/share/zentrel/log" ||
  fail "the first program's window was not restored: $(grep -rh "Restored on" "$HOME/.local/share/zentrel/log")"
[ "$(pgrep -P "$run" -x zentrel)" = "$program" ] || fail "the first run's program changed"
[ "$(pgrep -f -- "--datadir=$dir/data")" = "$server_pid" ] || fail "the database server changed"
[ "$(cat "$XDG_RUNTIME_DIR/zentrel/sim/pid")" = "$sim_pid" ] || fail "the simulator changed"
gone "$sim_pid" && fail "the simulator is gone"
[ "$(ask SCENE)" = empty ] || fail "the second run changed the stage: $(ask SCENE)"
window_shown || fail "the first program's window is gone"

echo "closing"
close_run

echo "second start: no calibration"
start_run
if grep -q calibrating "$work/run.err"; then fail "the second start calibrated again"; fi
cmp -s "$config/Demo.tab" "$work/first.tab" || fail "the second start changed the distortion map"
[ "$(ask SCENE)" = "plate 59" ] || fail "the second start laid no plate"
close_run
echo "passed"
