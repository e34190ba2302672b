# shellcheck shell=bash
# Shared by the scripts/lib parts that stop a process of their own (the
# private MariaDB server, the mail sink, the simulated instrument); sourced
# by them.
#
#   stop_process PID TENTHS
#     sends TERM to PID and waits until it has ended, at most TENTHS tenths of
#     a second, then kills it. The caller has made sure that PID is its own
#     process (a stale pid file's number may have been reused).

stop_process() {
  local pid=$1 tenths=$2
  kill "$pid"
  for _ in $(seq 1 "$tenths"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null || true; fi
}
