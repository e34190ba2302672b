# shellcheck shell=bash
# Shared by the scripts that run a local mail sink (the tests' throw-away one
# and the run command's): scripts/lib/mail-sink.py on 127.0.0.1, with
# certificates of a test CA made here by openssl. Source it; the functions
# work on a sink folder DIR:
#   ca.pem                    the test CA that signed the sink's certificate
#   server.pem/.key           the sink's certificate (localhost, 127.0.0.1)
#   foreign.pem/.key          the same names, signed by another CA (other-ca.pem)
#   misnamed.pem/.key         signed by the test CA for another host name
#   password                  the password of the sink's account "alarm"
#   ports                     "<listener> <port>" lines once the sink listens
#   messages/                 each accepted message: <name>.eml and <name>.json
#   sink.log, sink.pid, sink.out
# The folder and its files are owner-only (umask 077).

# shellcheck source=scripts/lib/stop-process.sh
source "$(dirname "${BASH_SOURCE[0]}")/stop-process.sh"

# Fails with a message when a tool of the sink is missing.
mail_check_tools() {
  if ! command -v openssl >/dev/null; then
    echo "$(basename "$0"): openssl is missing (run scripts/install-deps)" >&2
    return 1
  fi
  if ! /usr/bin/python3 -c 'import aiosmtpd' 2>/dev/null; then
    echo "$(basename "$0"): python3-aiosmtpd is missing (run scripts/install-deps)" >&2
    return 1
  fi
}

# Makes a CA named NAME in DIR/NAME.pem and DIR/NAME.key.
mail_make_ca() {
  local dir=$1 name=$2
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 \
    -subj "/CN=Zentrel test mail CA $name" -keyout "$dir/$name.key" -out "$dir/$name.pem" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    >>"$dir/openssl.log" 2>&1
}

# Makes DIR/NAME.pem and DIR/NAME.key for the subject names SAN, signed by
# the CA DIR/CA.pem.
mail_make_certificate() {
  local dir=$1 name=$2 ca=$3 san=$4
  printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature" \
    "extendedKeyUsage=serverAuth" "subjectAltName=$san" "subjectKeyIdentifier=hash" \
    "authorityKeyIdentifier=keyid" >"$dir/$name.ext"
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=${san#*:}" \
    -keyout "$dir/$name.key" -out "$dir/$name.csr" >>"$dir/openssl.log" 2>&1
  openssl x509 -req -in "$dir/$name.csr" -CA "$dir/$ca.pem" -CAkey "$dir/$ca.key" -CAcreateserial \
    -days 3650 -extfile "$dir/$name.ext" -out "$dir/$name.pem" >>"$dir/openssl.log" 2>&1
  rm -f "$dir/$name.csr" "$dir/$name.ext"
}

# Makes the test CA, the other CA and the sink's certificates in DIR.
mail_make_certificates() {
  local dir=$1
  mail_make_ca "$dir" ca
  mail_make_ca "$dir" other-ca
  mail_make_certificate "$dir" server ca "DNS:localhost,IP:127.0.0.1"
  mail_make_certificate "$dir" foreign other-ca "DNS:localhost,IP:127.0.0.1"
  mail_make_certificate "$dir" misnamed ca "DNS:mail.invalid"
}

# Starts the sink on DIR (certificates and password made before) and waits
# until it lists its ports.
mail_launch() {
  local dir=$1 pid
  rm -f "$dir/ports"
  # Detached from the caller's output and session, as the database server.
  setsid /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/mail-sink.py" "$dir" \
    </dev/null >>"$dir/sink.out" 2>&1 &
  pid=$!
  printf '%s\n' "$pid" >"$dir/sink.pid"
  for _ in $(seq 1 100); do
    [ -s "$dir/ports" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "$(basename "$0"): the mail sink did not start; its output:" >&2
  cat "$dir/sink.out" >&2 || true
  mail_stop "$dir"
  return 1
}

# The port of LISTENER of the sink on DIR.
mail_port() {
  awk -v name="$2" '$1 == name { print $2 }' "$1/ports"
}

# Stops the sink running on DIR, if any, and waits until it has ended.
mail_stop() {
  local dir pid
  dir=$(cd "$1" 2>/dev/null && pwd) || return 0
  [ -f "$dir/sink.pid" ] || return 0
  pid=$(cat "$dir/sink.pid")
  # Only the sink of this folder is ours to stop: a stale number may have
  # been reused.
  if [ -n "$pid" ] && tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "$dir"; then
    stop_process "$pid" 100
  fi
  rm -f "$dir/sink.pid"
}
