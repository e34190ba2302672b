#!/usr/bin/env bash
# The run command stopped by a signal, as a user stops it with kill or
# timeout: the run starts its server and the program under Xvfb on the demo
# plate; once the program's window is shown, TERM to the run's own process
# ends the program and stops the server within a few seconds, the run ending
# with the program's status; the next run finds its data folder whole.
#   run_signals_test.sh SOURCE-DIR BIN-DIR
set -euo pipefail
# shellcheck source=tests/app/run_test_support.sh
source "$(dirname "$0")/run_test_support.sh" "$1" "$2"

trap run_test_cleanup_display EXIT

# A top-level window of the program is mapped on the display.
window_shown() {
  xwininfo -display "$DISPLAY" -root -children 2>/dev/null | grep -q '"zentrel"'
}

run_test_start_xvfb 1280x1024x24

"$bin/demo_plate" "$work/Demo.plate" >/dev/null

echo "the run is started; its window shows"
# The run as a user starts it: INT, TERM and HUP at their defaults. The
# inner script takes its values as arguments.
# shellcheck disable=SC2016
env --default-signal=INT,TERM,HUP bash -c 'set -euo pipefail
  source "$1/scripts/lib/mariadb-server.sh"; source "$1/scripts/lib/run-database.sh"
  source "$1/scripts/lib/mail-server.sh"; source "$1/scripts/lib/run-mail.sh"
  run_with_database "$2" "$3" "$3"' run "$source_dir" "$bin" "$work/Demo.plate" \
  >"$work/run.out" 2>"$work/run.err" &
run=$!
within 120 window_shown || { tail -20 "$work/run.err" >&2; fail "the program's window did not show"; }
program=$(pgrep -P "$run" -x zentrel) || fail "the program is not the run's child"
server_running || fail "the server does not run with the program"
sink_running || fail "the mail sink does not run with the program"

echo "TERM to the run ends the program and stops the server"
kill -TERM "$run"
within 10 gone "$run" || fail "the run still runs 10 seconds after TERM"
status=0
wait "$run" || status=$?
run=""
[ "$status" -eq 143 ] || fail "the run ended with $status, not the program's 143"
gone "$program" || fail "the program still runs after the run's end"
server_running && fail "the server still runs after the run's end"
sink_running && fail "the mail sink still runs after the run's end"

echo "the next run finds the data whole"
run_db_start "$bin" "$work/Demo.plate"
check_program
expect connected 1
expect plates 1
run_db_stop
echo "passed"
