#!/usr/bin/env python3
"""SMTP test server for the mail tests (aiosmtpd).

Serves one address until terminated and prints "READY <port>" once it listens. Every message it
accepts is written to the output folder as message-N.eml (the DATA bytes exactly as received)
and message-N.env (one line each: "from <mailbox>", "to <mailbox>" per recipient, "login <user>"
when the session logged in, "tls yes|no"). Logins are checked with AUTH LOGIN against --user and
--password; a wrong password is refused with 535. With --cert/--key the server offers STARTTLS.
"""
import argparse
import asyncio
import os
import signal
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Recorder:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "message-%d" % self.count)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or b"")
        lines = ["from %s" % envelope.mail_from]
        lines += ["to %s" % r for r in envelope.rcpt_tos]
        if session.authenticated and isinstance(session.auth_data, LoginPassword):
            lines.append("login %s" % session.auth_data.login.decode("utf-8", "replace"))
        lines.append("tls %s" % ("yes" if session.ssl else "no"))
        with open(base + ".env", "w") as f:
            f.write("\n".join(lines) + "\n")
        return "250 OK message accepted"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--out", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (mechanism == "LOGIN" and isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == args.user and auth_data.password.decode() == args.password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    tls = None
    if args.cert:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(args.cert, args.key)

    recorder = Recorder(args.out)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def factory():
        return SMTP(recorder, hostname="corvana-test", authenticator=authenticator,
                    auth_require_tls=tls is not None, tls_context=tls, loop=loop)

    server = loop.run_until_complete(loop.create_server(factory, host=args.host, port=args.port))
    port = server.sockets[0].getsockname()[1]
    print("READY %d" % port, flush=True)
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    sys.exit(main())
