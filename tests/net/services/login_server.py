#!/usr/bin/env python3
"""A stand-in of the login service on 127.0.0.1 (HTTPS) for the login tests.

  GET  /v1/nonce  {"ServerDateTime","ClientAddress","ServerNonce","ServerSignature"}
                  the signature: RS256 (PKCS#1 v1.5, SHA-256) of ServerDateTime +
                  ServerNonce + ClientAddress under --key-of-service, standard Base64
  POST /v1/token  {"ServiceVersion":1,"AuthData": Base64 of the RSA PKCS#1 v1.5
                  encryption of the auth data under the service's public key}
                  -> {"Token": an RS256 token of --token-key}, or 401 with
                  {"message": reason}

The auth data are decrypted with --key-of-service; their member order, the hash
SHA-256(ServerNonce + ClientNonce + ClientAddress), the nonce of the last nonce
answer and the credentials (--user, --password) are checked.

--behaviour names a JSON file of changes a test asks for, read at every
request so that one stand-in serves several cases:
  omit            members left out of the nonce answer
  sign_with       another private key file for the nonce signature
  clock_offset    seconds added to the server's clock
  exp_in          seconds from now to the token's "exp" (default 3600)
  issuer          the token's "iss" (default "127.0.0.1:<port>")
  token_text      a fixed "Token" text ("{token}" becomes the signed token)

Every request is appended to --log as one JSON line: method, path, headers and,
for the token request, the decrypted auth data as text ("auth_data") and the
check result ("auth_ok"). Prints "READY <port>"; stops when stdin closes.
"""
import argparse
import base64
import datetime
import hashlib
import json
import secrets
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding

STATE = {"nonce": None, "lock": threading.Lock()}


def load_key(path):
    with open(path, "rb") as f:
        return serialization.load_pem_private_key(f.read(), password=None)


def b64url(data: bytes) -> str:
    return base64.urlsafe_b64encode(data).decode("ascii").rstrip("=")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    args = None

    @property
    def behaviour(self):
        if not self.args.behaviour:
            return {}
        try:
            with open(self.args.behaviour, encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def log_message(self, fmt, *args):
        pass

    def record(self, entry):
        with STATE["lock"]:
            with open(self.args.log, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")

    def answer(self, status, body):
        data = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def now(self):
        return time.time() + float(self.behaviour.get("clock_offset", 0))

    def do_GET(self):
        entry = {"method": "GET", "path": self.path, "headers": [[k, v] for k, v in self.headers.items()]}
        self.record(entry)
        if self.path.split("?")[0] != "/v1/nonce":
            return self.answer(404, {"message": "not found"})
        stamp = datetime.datetime.fromtimestamp(self.now(), datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
        nonce = secrets.token_hex(16)
        address = self.client_address[0]
        with STATE["lock"]:
            STATE["nonce"] = nonce
        key = load_key(self.behaviour.get("sign_with") or self.args.key_of_service)
        signature = key.sign((stamp + nonce + address).encode(), padding.PKCS1v15(), hashes.SHA256())
        body = {"ServerDateTime": stamp, "ClientAddress": address, "ServerNonce": nonce,
                "ServerSignature": base64.b64encode(signature).decode("ascii")}
        for name in self.behaviour.get("omit", []):
            body.pop(name, None)
        self.answer(200, body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length)
        entry = {"method": "POST", "path": self.path, "headers": [[k, v] for k, v in self.headers.items()],
                 "body": raw.decode("utf-8", "replace")}
        if self.path != "/v1/token":
            self.record(entry)
            return self.answer(404, {"message": "not found"})
        reason = self.check_token_request(raw, entry)
        entry["auth_ok"] = reason is None
        self.record(entry)
        if reason:
            return self.answer(401, {"message": "Denied", "exceptionMessage": reason})
        header = json.dumps({"alg": "RS256", "typ": "JWT"}, separators=(",", ":"))
        payload = json.dumps({"iss": self.behaviour.get("issuer", "127.0.0.1:%d" % self.server.server_port),
                              "sub": entry["user"], "exp": int(self.now()) + int(self.behaviour.get("exp_in", 3600))},
                             separators=(",", ":"))
        signing_input = b64url(header.encode()) + "." + b64url(payload.encode())
        signature = load_key(self.args.token_key).sign(signing_input.encode(), padding.PKCS1v15(), hashes.SHA256())
        token = signing_input + "." + b64url(signature)
        text = self.behaviour.get("token_text", "{token}").replace("{token}", token)
        self.answer(200, {"Token": text})

    def check_token_request(self, raw, entry):
        try:
            request = json.loads(raw)
        except ValueError:
            return "body is no JSON"
        if list(request.keys()) != ["ServiceVersion", "AuthData"] or request["ServiceVersion"] != 1:
            return "unexpected request members"
        try:
            cipher = base64.b64decode(request["AuthData"], validate=True)
            plain = load_key(self.args.key_of_service).decrypt(cipher, padding.PKCS1v15())
        except Exception:
            return "auth data do not decrypt"
        entry["auth_data"] = plain.decode("utf-8", "replace")
        data = json.loads(plain)
        if list(data.keys()) != ["Username", "Password", "ServerNonce", "ClientNonce", "IssueDateTime", "Hash"]:
            return "unexpected auth data members"
        entry["user"] = data["Username"]
        with STATE["lock"]:
            nonce, STATE["nonce"] = STATE["nonce"], None
        if data["ServerNonce"] != nonce:
            return "unknown nonce"
        expected = hashlib.sha256((data["ServerNonce"] + data["ClientNonce"] + self.client_address[0]).encode())
        if data["Hash"] != expected.hexdigest():
            return "hash does not fit"
        if data["Username"] != self.args.user or data["Password"] != self.args.password:
            return "wrong credentials"
        return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--key-of-service", required=True)
    parser.add_argument("--token-key", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--behaviour")
    args = parser.parse_args()
    Handler.args = args
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("READY %d" % server.server_port, flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
