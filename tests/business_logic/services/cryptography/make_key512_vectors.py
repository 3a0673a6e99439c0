#!/usr/bin/python3
"""Writes key512_vectors.json for the desktop companion's cipher of 64-byte keys, with PyNaCl
(Debian's python3-nacl) and none of the program's code. Every value stored through the
keychain wrapper is one of these texts, so the cipher must keep reading them:

    "formatK512$" base64(24-byte nonce) "$" base64(ciphertext and 16-byte tag)

XChaCha20-Poly1305 (IETF) under the 32-byte BLAKE2b hash of "kelvaro key512 cipher" keyed
with the 64 key bytes, the tag "formatK512" as associated data.

Run once from the repository root and commit the output:
    /usr/bin/python3 tests/business_logic/services/cryptography/make_key512_vectors.py
Every value is derived from fixed labels, so a rerun gives the same file.
"""

import json
import pathlib

import nacl.bindings as sodium
import nacl.encoding
import nacl.hash

from make_crypto_vectors import b64, fixed_bytes

OUT = pathlib.Path(__file__).resolve().parents[3] / "kelvaro_core_desktop" / "data" / "key512_vectors.json"
TAG = b"formatK512"
CONTEXT = b"kelvaro key512 cipher"


def vector(name, message):
    key = fixed_bytes(f"key512 key {name}", 64)
    nonce = fixed_bytes(f"key512 nonce {name}", 24)
    subkey = nacl.hash.blake2b(CONTEXT, digest_size=32, key=key, encoder=nacl.encoding.RawEncoder)
    sealed = sodium.crypto_aead_xchacha20poly1305_ietf_encrypt(message.encode("utf-8"), TAG, nonce, subkey)
    return {"name": name, "key": b64(key), "message": message,
            "text": "$".join([TAG.decode("ascii"), b64(nonce), b64(sealed)])}


vectors = [
    vector("master password", "correct horse battery staple"),
    vector("empty", ""),
    vector("unicode", "pa\u0308ssw\u00f6rd \U0001F511"),
]

OUT.write_text(json.dumps(vectors, indent=2, ensure_ascii=False) + "\n", encoding="utf-8")
print(f"wrote {OUT}")
