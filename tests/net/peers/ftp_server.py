#!/usr/bin/env python3
"""FTP test server for the file-transfer tests (pyftpdlib).

Serves --root to one user with full rights on a loopback port and prints "READY <port>" once it
listens. Passive mode only needs the server's own ports; nothing else is opened.
"""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--root", required=True)
    args = parser.parse_args()

    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmw")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.banner = "corvana test ftp ready"
    handler.auth_failed_timeout = 0.1
    server = FTPServer((args.host, args.port), handler)
    print("READY %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
