#!/usr/bin/env bash
# scripts/run --two-sided, as a user starts it in a fresh home folder that
# already holds the model-2 run's settings, under Xvfb, with the programs of
# the tree under test (ZENTREL_RUN_BIN):
# - the two-sided settings land in their own folder (XDG_CONFIG_HOME
#   ~/.config/zentrel-two-sided): both models PELSORA, the two names, the
#   drives' lines in [Motors]; the model-2 settings are left as they were;
# - both instrument windows and the front panel show, a plate on each side;
# - closing the run (TERM) leaves no zentrel-sim and no mariadbd.
#   run_two_sided_test.sh SOURCE-DIR BIN-DIR
set -euo pipefail
# shellcheck source=tests/app/run_test_support.sh
source "$(dirname "$0")/run_test_support.sh" "$1" "$2"

run_test_simulated_run
model2=$HOME/.config/zentrel
config=$HOME/.config/zentrel-two-sided/zentrel
sim_socket=$XDG_RUNTIME_DIR/zentrel/sim/socket
mkdir -p "$model2"
printf '[Gizmo]\r\nGizmoModel=DRUV\r\nDeviceName=Demo\r\n' >"$model2/zentrel.ini"
cp "$model2/zentrel.ini" "$work/model2.ini"

ask() { ZENTREL_SIM_SOCKET=$sim_socket "$bin/zentrel-sim" --ask "$@"; }
# The viewable top-level windows of the program whose title holds TEXT.
shown() {
  local id count=0
  for id in $(xwininfo -display "$DISPLAY" -root -children 2>/dev/null | grep -F -- "$1" |
    awk '/\("zentrel" / {print $1}'); do
    xwininfo -display "$DISPLAY" -id "$id" 2>/dev/null | grep -q IsViewable && count=$((count + 1))
  done
  echo "$count"
}
all_shown() { [ "$(shown "Front Panel")" = 1 ] && [ "$(shown "Device Model: PELSORA")" = 2 ]; }
has_line() { tr -d '\r' <"$1" | grep -qxF -- "$2"; }
leftovers() {
  pgrep -f -- "$sim_socket" >/dev/null || pgrep -f -- "--datadir=$dir/data" >/dev/null
}

run_test_start_xvfb 1600x1000x24

echo "start: the two-sided settings, both windows and the panel"
env --default-signal=INT,TERM,HUP ZENTREL_RUN_BIN="$bin" bash "$source_dir/scripts/run" --two-sided \
  >"$work/run.out" 2>"$work/run.err" &
run=$!
within 600 eval 'all_shown || gone "$run"'
all_shown || { tail -30 "$work/run.err" >&2; fail "the windows did not show (panel $(shown "Front Panel"))"; }
for line in GizmoModel=PELSORA GizmoModel2=PELSORA DeviceName=SideA DeviceName2=SideB LaserCameraID2=714001234 \
  Version=2 "A_comX=$XDG_RUNTIME_DIR/zentrel/sim/links/AX" "B_comY=$XDG_RUNTIME_DIR/zentrel/sim/links/BY"; do
  has_line "$config/zentrel.ini" "$line" || fail "no $line in the two-sided settings"
done
cmp -s "$model2/zentrel.ini" "$work/model2.ini" || fail "the model-2 settings changed"
[[ "$(ask SCENE A)" == plate* ]] || fail "no plate on side A: $(ask SCENE A)"
[[ "$(ask SCENE B)" == plate* ]] || fail "no plate on side B: $(ask SCENE B)"
if ZENTREL_RUN_BIN=$bin bash "$source_dir/scripts/run" --two-sided extra >/dev/null 2>"$work/usage.err"; then
  fail "--two-sided with an argument ran"
fi
grep -q "usage: scripts/run --two-sided" "$work/usage.err" || fail "no usage: $(cat "$work/usage.err")"

echo "closing"
kill -TERM "$run"
within 30 gone "$run" || fail "the run did not end on TERM"
run=""
within 10 eval '! leftovers' || fail "the run left a zentrel-sim or a mariadbd"
echo "passed"
