#!/usr/bin/env bash
# A whole scan on the run command's instrument, pressed as an operator does:
#   run_scan_test.sh SOURCE-DIR BIN-DIR
# In a temporary home with its own XDG folders, the run's database server,
# mail sink and simulated instrument start through the run command's own
# functions (scripts/lib), the first set-up calibrates the instrument
# (demo_instrument), a small plate of separate colonies is laid on the stage,
# and run_scan_check presses "Plate Image", the scan button and "Save"
# (offscreen; each stage grabbed into $ZENTREL_SCREENSHOTS when set). Checks:
# - the calibration's keys and files in the settings folder;
# - the colonies found are the world's (count, each within 0.2 mm);
# - one sample per reachable colony, in the tour's order, each a 512-pixel
#   image taken at laser zoom 1 and scored by the judge (the ring centres and
#   the laser image's targets are in the report, not checked yet: see
#   docs/run-command.md);
# - the plate row and one colony row per sample (at the sample's place), read
#   with the mariadb client;
# - no zentrel-sim or mariadbd left once the run's servers are stopped.
set -euo pipefail
# shellcheck source=tests/app/run_test_support.sh
source "$(dirname "$0")/run_test_support.sh" "$1" "$2"
# shellcheck source=scripts/lib/run-mail.sh
source "$source_dir/scripts/lib/run-mail.sh"
# shellcheck source=scripts/lib/run-simulator.sh
source "$source_dir/scripts/lib/run-simulator.sh"

export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
unset ZENTREL_SIM_PORTS ZENTREL_SIM_SOCKET
dir=$XDG_DATA_HOME/zentrel/mariadb
mail_dir=$XDG_DATA_HOME/zentrel/mail
config=$XDG_CONFIG_HOME/zentrel
# The instrument a hundred times faster than the real one.
export RUN_SIM_TIME_FACTOR=0.01

cleanup() {
  run_sim_stop
  run_mail_stop
  run_test_cleanup
}
trap cleanup EXIT

# The world's plate: separate colonies (plate mm, diameter), inside the
# plate's reach.
cat >"$work/colonies.scene" <<'SCENE'
plate
colony -18 12 2.4
colony 6 20 2.0
colony 22 -4 2.8
colony -8 -16 2.2
colony 14 -22 2.0
SCENE

started=$SECONDS
"$bin/demo_plate" "$work/Demo.plate" >/dev/null
run_db_start "$bin" "$work/Demo.plate"
run_mail_start "$(run_settings_dir)"
run_sim_start "$bin"
echo "first set-up and calibration"
"$bin/demo_instrument" 2>"$work/setup.err" || { cat "$work/setup.err" >&2; fail "demo_instrument failed"; }
grep -q "calibrated; the results are in $config/Demo.ini" "$work/setup.err" || fail "no calibration: $(cat "$work/setup.err")"
expect_calibrated "$config"
echo "set-up took $((SECONDS - started)) s"

run_sim_ask "$bin" STAGE scene "$work/colonies.scene" >/dev/null
[ "$(run_sim_ask "$bin" SCENE)" = "plate 5" ] || fail "the plate is not on the stage: $(run_sim_ask "$bin" SCENE)"
echo "plate image, scan and save"
scan_started=$SECONDS
"$bin/run_scan_check" "Scan check" "$work/scan.log" >"$work/check.out" 2>"$work/check.err" \
  || { cat "$work/check.err" "$work/check.out" >&2; fail "run_scan_check failed"; }
echo "the scan took $((SECONDS - scan_started)) s"
if [ -n "${ZENTREL_SCREENSHOTS:-}" ]; then cp "$work/scan.log" "$work/check.out" "$ZENTREL_SCREENSHOTS/"; fi

# The world's plate as the plate camera shows it: its flips, by default both
# for the plate camera (the instrument's camera looks at the plate from
# below), mirror the world's X and Y.
plate_serial=$(tr -d '\r' <"$config/zentrel.ini" | sed -n 's/^PlateCameraID=//p')
flipped() { tr -d '\r' <"$config/zentrel.ini" | grep -Eqx "C${plate_serial}$1=(1|true)"; }
sx=1 sy=1
if flipped FlipHor; then sx=-1; fi
if flipped FlipVert; then sy=-1; fi
world_colonies=$(awk -v sx="$sx" -v sy="$sy" '$1 == "colony" {print sx * $2, sy * $3}' "$work/colonies.scene")

# The colonies, samples and tour against the world's plate.
python3 - "$work/check.out" "$world_colonies" <<'CHECK' || { cat "$work/check.out" >&2; fail "the scan does not match the world"; }
import math, sys
lines = [line.rstrip("\n").split("=", 1) for line in open(sys.argv[1]) if "=" in line]
values = {}
for key, value in lines:
    values.setdefault(key, []).append(value)
world = [tuple(map(float, line.split())) for line in sys.argv[2].splitlines()]
found = [tuple(map(float, v.split())) for v in values.get("colony", [])]
errors = []
def near(p, points, limit):
    return min((math.dist(p, q) for q in points), default=math.inf) <= limit
if int(values["found"][0]) != len(world) or len(found) != len(world):
    errors.append(f"found {values['found'][0]} colonies, the world has {len(world)}")
for p in world:
    if not near(p, found, 0.2):
        errors.append(f"the world's colony at {p} was not found within 0.2 mm")
tour = [int(i) for i in values["tour"][0].split()]
samples = [v.split() for v in values.get("sample", [])]
if values["zoom"] != ["1"]:
    errors.append(f"laser zoom {values['zoom']}")
if len(samples) != len(tour) or len(tour) != len(world):
    errors.append(f"{len(samples)} samples, a tour of {len(tour)}, {len(world)} colonies")
for k, s in enumerate(samples):
    spot, x, y, cx, cy, side, goodness = s
    if k < len(tour) and int(spot) != tour[k]:
        errors.append(f"sample {k} is of spot {spot}, the tour's stop {k} is spot {tour[k]}")
    if int(side) != 512:
        errors.append(f"sample {k}: image side {side}")
    if not 0 <= float(goodness) <= 1:
        errors.append(f"sample {k}: no goodness ({goodness})")
print("\n".join(errors), file=sys.stderr)
sys.exit(1 if errors else 0)
CHECK
grep -q "Corvel: N001 Goodness: " "$work/scan.log" || fail "no score in the log: $(cat "$work/scan.log")"
expect saved 1
plate_id=$(sed -n 's/^plate=//p' "$work/check.out")
[[ $plate_id =~ ^[0-9]+$ ]] || fail "the plate has no id: $plate_id"

echo "the plate's rows"
sql() { mariadb --defaults-file="$dir/client.cnf" --batch --skip-column-names zentrel_demo -e "$1"; }
row=$(sql "SELECT name, colonycount FROM plate WHERE id=$plate_id")
[ "$row" = "Scan check	5" ] || fail "plate row: $row"
colonies=$(sql "SELECT name, x, y FROM colony WHERE plateid=$plate_id ORDER BY number")
[ "$(wc -l <<<"$colonies")" -eq 5 ] || fail "colony rows: $colonies"
python3 - "$colonies" "$work/check.out" <<'ROWS' || fail "the colony rows are not the scan's samples: $colonies"
import math, sys
rows = [line.split("\t") for line in sys.argv[1].splitlines()]
samples = [line.split("=", 1)[1].split() for line in open(sys.argv[2]) if line.startswith("sample=")]
sys.exit(0 if len(rows) == len(samples) and all(
    math.dist((float(r[1]), float(r[2])), (float(s[1]), float(s[2]))) < 0.01 for r, s in zip(rows, samples)) else 1)
ROWS
if [ -n "${ZENTREL_SCREENSHOTS:-}" ]; then
  { echo "\$ mariadb zentrel_demo -e 'SELECT id, name, colonycount FROM plate WHERE id=$plate_id'"
    sql "SELECT id, name, colonycount FROM plate WHERE id=$plate_id"
    echo "\$ mariadb zentrel_demo -e 'SELECT number, name, x, y, diameter FROM colony WHERE plateid=$plate_id'"
    sql "SELECT number, name, x, y, diameter FROM colony WHERE plateid=$plate_id ORDER BY number"
  } >"$ZENTREL_SCREENSHOTS/scan-database.txt"
fi

echo "stopping"
run_sim_stop
run_mail_stop
run_db_stop
sim_running() { pgrep -f -- "$XDG_RUNTIME_DIR/zentrel/sim/socket" >/dev/null; }
within 10 eval '! sim_running' || fail "a zentrel-sim is left running"
within 10 eval '! server_running' || fail "a mariadbd is left running"
echo "passed in $((SECONDS - started)) s"
