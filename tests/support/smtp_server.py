#!/usr/bin/python3
"""A small SMTP server on 127.0.0.1 for the mail tests (Debian's python3-aiosmtpd).

Modes: plain, starttls (STARTTLS offered), tls (implicit TLS from the first byte).
Every accepted message is stored as <outdir>/<n>.eml with a <n>.json sidecar that
holds the envelope. Prints "READY <port>" once it listens; stops on stdin EOF or
after --lifetime seconds.
"""
import argparse
import asyncio
import json
import os
import socket
import ssl
import sys
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Store:
    def __init__(self, outdir, refuse):
        self.outdir = outdir
        self.refuse = refuse
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refuse:
            return "550 5.7.1 Empfang verweigert"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.outdir, str(self.count))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".json", "w") as f:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                       "tls": session.ssl is not None or
                              server.transport.get_extra_info("sslcontext") is not None,
                       "auth": bool(session.authenticated)}, f)
        return "250 Message accepted"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", choices=["plain", "starttls", "tls"], default="plain")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--outdir", required=True)
    p.add_argument("--refuse", action="store_true")
    p.add_argument("--lifetime", type=float, default=120)
    a = p.parse_args()

    context = None
    if a.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.cert, a.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and \
            auth_data.login.decode() == a.user and auth_data.password.decode() == a.password
        return AuthResult(success=ok)

    handler = Store(a.outdir, a.refuse)
    port = int(os.environ.get("PV_SMTP_PORT") or free_port())
    smtp_kwargs = {}
    if a.user:
        smtp_kwargs["authenticator"] = authenticator
        smtp_kwargs["auth_required"] = True
        smtp_kwargs["auth_require_tls"] = a.mode != "plain"
    if a.mode == "starttls":
        smtp_kwargs["tls_context"] = context
        smtp_kwargs["require_starttls"] = True
    controller_kwargs = {}
    if a.mode == "tls":
        controller_kwargs["ssl_context"] = context
    controller = Controller(handler, hostname="127.0.0.1", port=port, server_hostname="localhost",
                            **controller_kwargs, **smtp_kwargs)
    try:
        controller.start()
    except Exception as error:
        # A fixed port (PV_SMTP_PORT) may be held by another program.
        print("BUSY %d %s" % (port, error), flush=True)
        return
    print("READY %d" % port, flush=True)

    done = threading.Event()
    threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
    done.wait(a.lifetime)
    controller.stop()


if __name__ == "__main__":
    main()
