#!/usr/bin/python3
"""A local mail sink for the alarm e-mails of the tests and the run command.

    mail-sink.py DIR

Serves SMTP on 127.0.0.1 on free ports, one listener per way of speaking
(table LISTENERS), with the certificates that scripts/lib/mail-server.sh made
in DIR. Every accepted message is kept in DIR/messages as <name>.eml (the
bytes received) and <name>.json (listener, envelope, the mechanism of the
client's login or null, whether the session ran over TLS, and the headers
and body as a mail program decodes them). DIR/sink.log has one
line per session event (connection, AUTH, refusal), never a password.
DIR/ports lists "<listener> <port>" once every listener is up. The account
is "alarm" with the password in DIR/password. Runs until TERM or INT.
"""

import asyncio
import email
import email.policy
import hashlib
import hmac
import json
import logging
import os
import secrets
import signal
import ssl
import sys
import time

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

USER = "alarm"
ALL_MECHANISMS = ("CRAM-MD5", "LOGIN", "PLAIN")

# name: (certificate of implicit TLS, certificate of STARTTLS, STARTTLS
# required, AUTH mechanisms offered)
LISTENERS = {
    "smtps": ("server", None, False, ALL_MECHANISMS),
    "smtps-login": ("server", None, False, ("LOGIN",)),
    "smtps-plain": ("server", None, False, ("PLAIN",)),
    "starttls": (None, "server", True, ALL_MECHANISMS),
    "plain": (None, None, False, ()),
    "foreign": ("foreign", None, False, ()),
    "misnamed": ("misnamed", None, False, ()),
}


class Sink:
    def __init__(self, folder, name, password):
        self.folder = folder
        self.name = name
        self.password = password

    def log(self, session, text):
        peer = session.peer[1] if session and session.peer else "-"
        with open(os.path.join(self.folder, "sink.log"), "a", encoding="utf-8") as f:
            f.write(f"{time.strftime('%H:%M:%S')} {self.name} {peer} {text}\n")

    def check(self, server, session, envelope, mechanism, auth_data):
        ok = auth_data.login.decode() == USER and auth_data.password.decode() == self.password
        return self.result(session, mechanism, ok, auth_data)

    def result(self, session, mechanism, ok, auth_data):
        self.log(session, f"AUTH {mechanism} {'accepted' if ok else 'refused'}")
        if ok:
            session.mechanism = mechanism
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    async def auth_CRAM__MD5(self, server, args):
        challenge = f"<{secrets.token_hex(8)}.{time.time_ns()}@sink>".encode()
        response = await server.challenge_auth(challenge)
        if not isinstance(response, bytes) or b" " not in response:
            return self.result(server.session, "CRAM-MD5", False, None)
        login, digest = response.rsplit(b" ", 1)
        expected = hmac.new(self.password.encode(), challenge, hashlib.md5).hexdigest().encode()
        ok = login.decode(errors="replace") == USER and hmac.compare_digest(digest, expected)
        return self.result(server.session, "CRAM-MD5", ok, LoginPassword(login, b""))

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.split("@")[0].startswith("refused"):
            self.log(session, f"RCPT {address} refused")
            return "550 5.1.1 Mailbox refused by the sink"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        stem = os.path.join(self.folder, "messages", f"{self.name}-{time.time_ns()}-{secrets.token_hex(3)}")
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        record = {
            "listener": self.name,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "auth": getattr(session, "mechanism", None),
            "tls": server.transport.get_extra_info("ssl_object") is not None,
            # What a mail program shows: the headers decoded, the body's text.
            "headers": [[name, str(value)] for name, value in message.items()],
            "content_type": message.get_content_type(),
            "charset": message.get_content_charset(),
            "body": message.get_content(),
        }
        with open(stem + ".eml.part", "wb") as f:
            f.write(envelope.original_content)
        os.rename(stem + ".eml.part", stem + ".eml")
        with open(stem + ".json.part", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.rename(stem + ".json.part", stem + ".json")
        self.log(session, f"message for {' '.join(envelope.rcpt_tos)} kept")
        return "250 Message accepted for delivery"


def tls_context(folder, certificate):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(os.path.join(folder, certificate + ".pem"), os.path.join(folder, certificate + ".key"))
    return context


async def serve(folder):
    password = open(os.path.join(folder, "password"), encoding="utf-8").read().strip()
    loop = asyncio.get_running_loop()
    ports = []
    for name, (implicit, explicit, required, mechanisms) in LISTENERS.items():
        handler = Sink(folder, name, password)
        excluded = [m for m in ALL_MECHANISMS if m not in mechanisms]

        def factory(handler=handler, explicit=explicit, required=required, excluded=excluded):
            return SMTP(handler, hostname="sink.test", ident="Zentrel test sink",
                        tls_context=tls_context(folder, explicit) if explicit else None,
                        require_starttls=required, authenticator=handler.check,
                        # Over implicit TLS the session is encrypted from the start.
                        auth_require_tls=not implicit,
                        auth_exclude_mechanism=excluded, timeout=60)

        server = await loop.create_server(factory, "127.0.0.1", 0,
                                          ssl=tls_context(folder, implicit) if implicit else None)
        ports.append(f"{name} {server.sockets[0].getsockname()[1]}\n")
    with open(os.path.join(folder, "ports.part"), "w", encoding="utf-8") as f:
        f.writelines(ports)
    os.rename(os.path.join(folder, "ports.part"), os.path.join(folder, "ports"))
    stop = asyncio.Event()
    for number in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(number, stop.set)
    await stop.wait()


def main():
    folder = os.path.abspath(sys.argv[1])
    # aiosmtpd warns of its own deprecated names on every login.
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    os.makedirs(os.path.join(folder, "messages"), exist_ok=True)
    asyncio.run(serve(folder))


if __name__ == "__main__":
    main()
