# shellcheck shell=bash
# What the run command's shell tests share: the run's libraries, a temporary
# home folder (so the run's data folder is the test's own) and the checks.
#   source run_test_support.sh SOURCE-DIR BIN-DIR
# Sets source_dir, bin, work (removed by run_test_cleanup), HOME, dir (the
# run's MariaDB folder) and mail_dir (the run's mail sink).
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
