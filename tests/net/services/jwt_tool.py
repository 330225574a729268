#!/usr/bin/env python3
"""Signs and checks JSON web tokens the way an independent issuer would.

  jwt_tool.py sign ALG KEY HEADER_TEXT PAYLOAD_TEXT   prints the token
  jwt_tool.py verify ALG KEY TOKEN                    exit 0 when it verifies

KEY is the shared secret for HS256/HS512 and a PEM file (private for sign,
public for verify) for RS256/RS512. Header and payload texts are signed as
given, byte for byte.
"""
import base64
import hashlib
import hmac
import sys

from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding


def b64url(data: bytes) -> str:
    return base64.urlsafe_b64encode(data).decode("ascii").rstrip("=")


def unb64url(text: str) -> bytes:
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def digest(alg: str):
    return {"256": (hashlib.sha256, hashes.SHA256()), "512": (hashlib.sha512, hashes.SHA512())}[alg[2:]]


def sign(alg: str, key: str, signing_input: bytes) -> bytes:
    hash_lib, hash_obj = digest(alg)
    if alg.startswith("HS"):
        return hmac.new(key.encode(), signing_input, hash_lib).digest()
    with open(key, "rb") as f:
        private = serialization.load_pem_private_key(f.read(), password=None)
    return private.sign(signing_input, padding.PKCS1v15(), hash_obj)


def verify(alg: str, key: str, signing_input: bytes, signature: bytes) -> bool:
    hash_lib, hash_obj = digest(alg)
    if alg.startswith("HS"):
        return hmac.compare_digest(hmac.new(key.encode(), signing_input, hash_lib).digest(), signature)
    with open(key, "rb") as f:
        public = serialization.load_pem_public_key(f.read())
    try:
        public.verify(signature, signing_input, padding.PKCS1v15(), hash_obj)
        return True
    except InvalidSignature:
        return False


def main() -> int:
    command, alg, key = sys.argv[1], sys.argv[2], sys.argv[3]
    if command == "sign":
        signing_input = b64url(sys.argv[4].encode()) + "." + b64url(sys.argv[5].encode())
        print(signing_input + "." + b64url(sign(alg, key, signing_input.encode())))
        return 0
    head, body, signature = sys.argv[4].split(".")
    return 0 if verify(alg, key, (head + "." + body).encode(), unb64url(signature)) else 1


if __name__ == "__main__":
    sys.exit(main())
