#!/usr/bin/python3
"""A scripted HTTP(S) server and HTTP proxy on 127.0.0.1 for the network tests.

Server mode (default): answers the routes of a JSON file (--routes). Each key is
a path (without query); "*" answers every other path. A route is an object:

  status        HTTP status (200)
  headers       {name: value} added to the answer
  body          text body (UTF-8), or
  body_hex      bytes as hexadecimal, or
  size          a generated body of that many bytes (byte i is i % 256)
  content_type  Content-Type (none unless given)
  gzip          true: the body is sent gzip-compressed (Content-Encoding: gzip)
  redirect      Location of a 302 (status 302 unless given)
  delay         seconds to wait before the answer
  chunks        the body is sent in that many pieces ...
  chunk_delay   ... with that many seconds between them
  cut_after     only that many bytes of the body are sent (Content-Length
                still names all of it), then the connection is closed
  unsized       true: a "size" body goes without Content-Length and ends
                with the connection
  status_line   the status line sent as written, instead of one made from
                status (odd forms such as "HTTP/1.1  302 X" included)
  raw_headers   header lines sent as written, after the others (folded
                continuation lines included)
  echo          true: the body is a JSON object of the request: method, path,
                query, headers ([name, value] pairs in order), body (text)

In texts "{port}" becomes the port the server listens on. A path that no route
names gets 404 with the body "not found". Every request is appended to --log
as one JSON line (method, path, headers, body).

Proxy mode (--proxy): an HTTP proxy that tunnels CONNECT and forwards plain
requests with absolute URLs; every request line and its headers are logged.
Targets other than 127.0.0.1 and localhost are refused with 403.

TLS: --cert and --key serve HTTPS. --bind names the address (127.0.0.1; an
IPv6 address such as ::1 is served over IPv6). Prints "READY <port>" once it
listens and stops when stdin reaches its end.
"""
import argparse
import gzip
import json
import select
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

LOG_LOCK = threading.Lock()
PATTERN = bytes(range(256)) * 256  # 64 KiB


def log_request(path, entry):
    if not path:
        return
    with LOG_LOCK:
        with open(path, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    routes = {}
    log_path = None
    port = 0

    def log_message(self, fmt, *args):
        pass

    def text(self, value):
        return str(value).replace("{port}", str(self.port))

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            return self.rfile.read(length)
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = b""
            while True:
                size = int(self.rfile.readline().strip() or b"0", 16)
                if size == 0:
                    self.rfile.readline()
                    return data
                data += self.rfile.read(size)
                self.rfile.readline()
        return b""

    def handle_any(self):
        body_in = self.read_body()
        parts = urlsplit(self.path)
        entry = {"method": self.command, "path": parts.path, "query": parts.query,
                 "headers": [[k, v] for k, v in self.headers.items()],
                 "body": body_in.decode("utf-8", "replace")}
        log_request(self.log_path, entry)
        route = self.routes.get(parts.path, self.routes.get("*"))
        if route is None:
            route = {"status": 404, "body": "not found", "content_type": "text/plain"}
        if route.get("delay"):
            time.sleep(float(route["delay"]))

        status = int(route.get("status", 302 if "redirect" in route else 200))
        if route.get("echo"):
            body = json.dumps(entry).encode("utf-8")
        elif "body_hex" in route:
            body = bytes.fromhex(route["body_hex"])
        elif "size" in route:
            body = None
        else:
            body = self.text(route.get("body", "")).encode("utf-8")

        if "status_line" in route:
            self.log_request(status)
            self.send_raw_line(route["status_line"])
        else:
            self.send_response(status)
        if "redirect" in route:
            self.send_header("Location", self.text(route["redirect"]))
        if "content_type" in route:
            self.send_header("Content-Type", route["content_type"])
        elif route.get("echo"):
            self.send_header("Content-Type", "application/json")
        for name, value in route.get("headers", {}).items():
            self.send_header(name, self.text(value))
        for line in route.get("raw_headers", []):
            self.send_raw_line(line)

        if body is None:
            self.send_generated(int(route["size"]), route)
            return
        if route.get("gzip"):
            body = gzip.compress(body)
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command == "HEAD":
            return
        if "cut_after" in route:
            self.wfile.write(body[:int(route["cut_after"])])
            self.wfile.flush()
            self.close_connection = True
            return
        chunks = max(1, int(route.get("chunks", 1)))
        step = max(1, (len(body) + chunks - 1) // chunks)
        for i in range(0, max(len(body), 1), step):
            if i and route.get("chunk_delay"):
                time.sleep(float(route["chunk_delay"]))
            self.wfile.write(body[i:i + step])
            self.wfile.flush()

    def send_raw_line(self, line):
        if not hasattr(self, "_headers_buffer"):
            self._headers_buffer = []
        self._headers_buffer.append((self.text(line) + "\r\n").encode("latin-1"))

    def send_generated(self, size, route):
        if route.get("unsized"):
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        chunks = max(1, int(route.get("chunks", 1)))
        piece = max(1, (size + chunks - 1) // chunks)
        sent = 0
        try:
            while sent < size:
                if sent and route.get("chunk_delay"):
                    time.sleep(float(route["chunk_delay"]))
                end = min(size, sent + piece)
                while sent < end:
                    # byte i of the body is i % 256, whatever the piece sizes
                    offset = sent % 256
                    n = min(len(PATTERN) - offset, end - sent)
                    self.wfile.write(PATTERN[offset:offset + n])
                    sent += n
                self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_PATCH = handle_any


class ProxyHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    log_path = None

    def log_message(self, fmt, *args):
        pass

    def allowed(self, host):
        return host in ("127.0.0.1", "localhost")

    def log_entry(self):
        log_request(self.log_path, {"method": self.command, "path": self.path,
                                    "headers": [[k, v] for k, v in self.headers.items()]})

    def do_CONNECT(self):
        self.log_entry()
        host, _, port = self.path.rpartition(":")
        if not self.allowed(host):
            self.send_error(403)
            return
        try:
            upstream = socket.create_connection((host, int(port)), timeout=10)
        except OSError:
            self.send_error(502)
            return
        self.send_response(200, "Connection established")
        self.end_headers()
        self.wfile.flush()
        sockets = [self.connection, upstream]
        try:
            while True:
                ready, _, _ = select.select(sockets, [], [], 30)
                if not ready:
                    break
                for s in ready:
                    data = s.recv(65536)
                    if not data:
                        return
                    (upstream if s is self.connection else self.connection).sendall(data)
        except OSError:
            pass
        finally:
            upstream.close()
            self.close_connection = True

    def forward(self):
        self.log_entry()
        parts = urlsplit(self.path)
        if not self.allowed(parts.hostname or ""):
            self.send_error(403)
            return
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        request = f"{self.command} {parts.path or '/'}{'?' + parts.query if parts.query else ''} HTTP/1.1\r\n"
        for k, v in self.headers.items():
            if k.lower() not in ("proxy-authorization", "proxy-connection", "connection"):
                request += f"{k}: {v}\r\n"
        request += "Connection: close\r\n\r\n"
        with socket.create_connection((parts.hostname, parts.port or 80), timeout=10) as upstream:
            upstream.sendall(request.encode("latin-1") + body)
            while True:
                data = upstream.recv(65536)
                if not data:
                    break
                self.wfile.write(data)
        self.close_connection = True

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = forward


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--routes")
    parser.add_argument("--log")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--proxy", action="store_true")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--bind", default="127.0.0.1")
    args = parser.parse_args()

    handler = ProxyHandler if args.proxy else Handler
    handler.log_path = args.log
    if not args.proxy and args.routes:
        with open(args.routes, encoding="utf-8") as f:
            handler.routes = json.load(f)
    server_class = ThreadingHTTPServer
    if ":" in args.bind:
        class server_class(ThreadingHTTPServer):
            address_family = socket.AF_INET6
    server = server_class((args.bind, args.port), handler)
    server.daemon_threads = True
    handler.port = server.server_address[1]
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(f"READY {handler.port}", flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
