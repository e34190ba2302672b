#!/usr/bin/env bash
# The run command's database server in a temporary home folder:
#   run_database_test.sh SOURCE-DIR BIN-DIR
# - a first start makes the server, the demo database with the demo plate
#   and the server's nick in the server list; the program's modules connect
#   MainDB to that nick and find the plate;
# - a second start, with the plate file made anew, reuses the data: same
#   port, the same single plate;
# - a start whose port another program holds moves to a new port and leaves
#   one registration, the new one;
# - the program gets the run's arguments, and the server stops when the
#   program ends, also when it crashes;
# - the mail sink runs beside the server, the alarm settings point at it and
#   a message sent with them lands in the run's mail folder; the sink stops
#   with the server;
# - a data folder removed by the user is made anew with a new password;
# - the password is kept owner-only and never in clear outside its files.
set -euo pipefail
# shellcheck source=tests/app/run_test_support.sh
source "$(dirname "$0")/run_test_support.sh" "$1" "$2"

holder=""
cleanup() {
  if [ -n "$holder" ]; then kill "$holder" 2>/dev/null || true; fi
  run_test_cleanup
}
trap cleanup EXIT

"$bin/demo_plate" "$work/Demo.plate" >/dev/null

echo "first start: new data, demo database, registration"
run_db_start "$bin" "$work/Demo.plate"
port=$(cat "$dir/port")
check_program
expect selected "/127.0.0.1:$port/root/zentrel_demo"
expect connected 1
expect database zentrel_demo
expect plates 1
plate_id=$(sed -n 's/^plate=//p' "$work/check.out")
run_db_stop
server_running && fail "the server still runs after the stop"

echo "second start: the same data, port and plate"
# A plate file made anew (the build folder removed) is still the one demo plate.
"$bin/demo_plate" "$work/Demo.plate" >/dev/null
run_db_start "$bin" "$work/Demo.plate"
[ "$(cat "$dir/port")" = "$port" ] || fail "the port changed from $port"
check_program
expect selected "/127.0.0.1:$port/root/zentrel_demo"
expect hosts 1
expect plates 1
expect plate "$plate_id"
run_db_stop

echo "third start: the port is taken, the registration moves"
node -e 'require("net").createServer().listen(Number(process.argv[1]), "127.0.0.1")' "$port" &
holder=$!
for _ in $(seq 1 100); do
  kill -0 "$holder" 2>/dev/null || { grep -i ":$(printf %04X "$port") " /proc/net/tcp >&2; fail "cannot hold port $port"; }
  mariadb_port_listening "$port" && break
  sleep 0.05
done
run_db_start "$bin" "$work/Demo.plate"
new_port=$(cat "$dir/port")
[ "$new_port" != "$port" ] || fail "the server took the held port"
check_program
expect selected "/127.0.0.1:$new_port/root/zentrel_demo"
expect hosts 1
expect connected 1
expect plates 1
run_db_stop
kill "$holder"
holder=""

echo "the program gets the arguments; its end, also a crash, stops the server"
fake=$work/bin
mkdir -p "$fake"
ln -s "$bin/demo_database" "$fake/demo_database"
# The stand-in program records its arguments and whether the server runs,
# sends a mail through the alarm settings beside it, then ends as
# $work/ending says: "exit" or "crash".
cat >"$fake/send-mail.py" <<'SEND'
import configparser, smtplib, ssl, sys
ini = configparser.ConfigParser()
ini.read(sys.argv[1])
account = ini["AlarmMail"]
context = ssl.create_default_context(cafile=account["CAFile"])
with smtplib.SMTP_SSL(account["Host"], int(account["Port"]), context=context, timeout=10) as smtp:
    smtp.sendmail(account["SenderEmail"], ["operator@lab.test"], "Subject: run alarm\r\n\r\n")
SEND
cat >"$fake/zentrel" <<FAKE
#!/usr/bin/env bash
printf '%s\n' "\$@" >"$work/arguments"
pgrep -f -- "--datadir=$dir/data" >/dev/null && echo running >"$work/seen"
/usr/bin/python3 "$fake/send-mail.py" "$HOME/.config/zentrel/alarm-mail.ini" && echo sent >"$work/mailed"
[ "\$(cat "$work/ending")" = crash ] && kill -SEGV \$\$
exit 0
FAKE
chmod +x "$fake/zentrel"
for ending in exit crash; do
  echo "$ending" >"$work/ending"
  rm -f "$work/seen" "$work/arguments" "$work/mailed"
  status=0
  bash -c 'set -euo pipefail
    source "$1/scripts/lib/mariadb-server.sh"; source "$1/scripts/lib/run-database.sh"
    source "$1/scripts/lib/mail-server.sh"; source "$1/scripts/lib/run-mail.sh"
    run_with_database "$2" "$3" --database "an argument"' run "$source_dir" "$fake" "$work/Demo.plate" \
    || status=$?
  expected=0
  [ "$ending" = crash ] && expected=139
  [ "$status" -eq "$expected" ] || fail "the run ended with $status, not the program's $expected"
  [ "$(cat "$work/seen" 2>/dev/null)" = running ] || fail "the server did not run while the program did"
  printf -- '--database\nan argument\n' | cmp -s - "$work/arguments" || fail "the arguments did not reach the program"
  server_running && fail "the server still runs after the program's $ending"
  [ "$(cat "$work/mailed" 2>/dev/null)" = sent ] || fail "no mail went through the run's alarm settings"
  sink_running && fail "the mail sink still runs after the program's $ending"
done
[ "$(grep -l "run alarm" "$mail_dir"/messages/*.eml | wc -l)" -eq 2 ] || fail "the run's mails are not in $mail_dir/messages"
[ "$(stat -c %a "$HOME/.config/zentrel/alarm-mail.ini")" = 600 ] || fail "alarm-mail.ini is not owner-only"

echo "a removed data folder is made anew, with a new password"
old_password=$(cat "$dir/password")
rm -rf "$dir/data"
run_db_start "$bin" "$work/Demo.plate"
[ "$(cat "$dir/password")" != "$old_password" ] || fail "the new data folder kept the old password"
check_program
expect connected 1
expect plates 1
run_db_stop

echo "the password stays in its owner-only files"
password=$(cat "$dir/password")
for file in "$dir/password" "$dir/client.cnf" "$HOME/.local/share/Ferrux/Servers.dat"; do
  [ "$(stat -c %a "$file")" = 600 ] || fail "$file is not owner-only"
done
[ "$(stat -c %a "$dir")" = 700 ] || fail "$dir is not owner-only"
leaks=$(grep -rlF -- "$password" "$HOME" "$bin/log" 2>/dev/null | grep -v -e "^$dir/password$" -e "^$dir/client.cnf$" -e "^$dir/data/" || true)
[ -z "$leaks" ] || fail "the password is in clear in: $leaks"
echo "passed"
