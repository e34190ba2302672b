# shellcheck shell=bash
# The run command's mail sink, beside its database server: the alarm e-mails
# of the run land as files in ${XDG_DATA_HOME:-~/.local/share}/zentrel/mail/
# messages (owner-only; the layout of scripts/lib/mail-server.sh), never on a
# real host. The certificates and the sink's password are made once; the
# messages stay between runs. Source it after scripts/lib/mail-server.sh.
#
#   run_mail_start SETTINGS-DIR
#     starts the sink (stopping one left over from a killed run) and writes
#     SETTINGS-DIR/alarm-mail.ini (mode 600): the sink's implicit-TLS port on
#     127.0.0.1, its test CA as CAFile, no login.
#   run_mail_stop
#     stops the sink; the messages stay.
# The functions expect "set -e".

run_mail_dir() {
  local base=${XDG_DATA_HOME:-}
  # As the program does: a relative XDG_DATA_HOME is ignored.
  [[ $base == /* ]] || base=$HOME/.local/share
  echo "$base/zentrel/mail"
}

run_mail_start() {
  local settings=$1 dir
  mail_check_tools
  dir=$(run_mail_dir)
  (
    umask 077
    mkdir -p "$dir/messages"
    mail_stop "$dir"
    [ -s "$dir/server.pem" ] || mail_make_certificates "$dir"
    [ -s "$dir/password" ] || head -c 18 /dev/urandom | base64 | tr -d '/+=' >"$dir/password"
    mail_launch "$dir"
    mkdir -p "$settings"
    printf '[AlarmMail]\r\nHost=127.0.0.1\r\nPort=%s\r\nUser=\r\nPassword=\r\nSenderEmail=zentrel@localhost\r\nSenderName=Cytomat\r\nCAFile=%s\r\n' \
      "$(mail_port "$dir" smtps)" "$dir/ca.pem" >"$settings/alarm-mail.ini"
  )
  RUN_MAIL_DIR=$dir
}

run_mail_stop() {
  [ -n "${RUN_MAIL_DIR:-}" ] || return 0
  mail_stop "$RUN_MAIL_DIR"
  RUN_MAIL_DIR=""
}
