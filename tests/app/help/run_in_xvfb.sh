#!/usr/bin/env bash
# Runs a test program on a private Xvfb display (the web engine needs a real
# X server), the display picked free by Xvfb itself.
#   run_in_xvfb.sh PROGRAM [ARGUMENT...]
set -euo pipefail
work=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
# Servers started at the same moment by tests running side by side can pick
# the same display, so the starts take turns.
exec {lock}>"${TMPDIR:-/tmp}/zentrel-xvfb-start.lock"
flock -w 60 "$lock" || { echo "another test holds the Xvfb start lock" >&2; exit 1; }
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
flock -u "$lock"
exec {lock}>&-
DISPLAY=:$(cat "$work/display") QT_QPA_PLATFORM=xcb "$@"
