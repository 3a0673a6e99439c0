#!/usr/bin/python3
"""Writes crypto_vectors.json: ciphertext texts made with PyNaCl (Debian's python3-nacl)
and Python's own HMAC, without any of the program's code, so the program's readers and
writers are checked against an independent implementation of the formats.

Run once from the repository root and commit the output:
    /usr/bin/python3 tests/business_logic/services/cryptography/make_crypto_vectors.py
Every value is derived from fixed labels, so a rerun gives the same file, except the
sealed boxes, whose ephemeral keys libsodium always draws at random.
"""

import base64
import hashlib
import hmac
import json
import pathlib

import nacl.bindings as sodium
import nacl.public
import nacl.secret
import nacl.signing

OUT = pathlib.Path(__file__).resolve().parents[1] / "data" / "crypto_vectors.json"


def fixed_bytes(label, size):
    out = b""
    counter = 0
    while len(out) < size:
        out += hashlib.sha256(f"{label}/{counter}".encode()).digest()
        counter += 1
    return out[:size]


def b64(data):
    return base64.b64encode(data).decode("ascii")


def secretbox(key, nonce, message):
    return nacl.secret.SecretBox(key).encrypt(message, nonce).ciphertext


def hmac_sha512_256(key, message):
    return hmac.new(key, message, hashlib.sha512).digest()[:32]


def k002(name, message):
    key = fixed_bytes(f"k002 key {name}", 32)
    nonce = fixed_bytes(f"k002 nonce {name}", 24)
    text = "-".join(["formatK002", b64(nonce), b64(secretbox(key, nonce, message.encode("utf-8")))])
    return {"name": name, "key": b64(key), "nonce": b64(nonce), "message": message, "text": text}


ALGORITHMS = {
    "argon2id13": sodium.crypto_pwhash_ALG_ARGON2ID13,
    "argon2i13": sodium.crypto_pwhash_ALG_ARGON2I13,
}


def password_text(name, tag, algorithm, ops, mem, password, message, with_challenge):
    salt = fixed_bytes(f"{name} salt", 16)
    nonce = fixed_bytes(f"{name} nonce", 24)
    derived = sodium.crypto_pwhash_alg(64, password.encode("utf-8"), salt, ops, mem, ALGORITHMS[algorithm])
    challenge = fixed_bytes(f"{name} challenge", 16) if with_challenge else b""
    response = b""
    if with_challenge:
        # formatP003 authenticates the challenge with bytes 32-63, formatP002 with bytes 0-31.
        auth_key = derived[32:] if tag == "formatP003" else derived[:32]
        response = hmac_sha512_256(auth_key, challenge)
    ciphertext = secretbox(derived[:32], nonce, message.encode("utf-8"))
    fields = [tag, algorithm, str(ops), str(mem), b64(salt), b64(challenge) if challenge else "",
              b64(response) if response else "", b64(nonce), b64(ciphertext)]
    return {
        "name": name, "format": tag, "algorithm": algorithm, "opsLimit": ops, "memLimit": mem,
        "password": password, "message": message, "salt": b64(salt),
        "challenge": b64(challenge) if challenge else "", "nonce": b64(nonce), "text": "-".join(fields),
    }


def sealed(name, message):
    private = nacl.public.PrivateKey(fixed_bytes(f"sealed key {name}", 32))
    box = nacl.public.SealedBox(private.public_key).encrypt(message.encode("utf-8"))
    assert nacl.public.SealedBox(private).decrypt(box) == message.encode("utf-8")
    return {"name": name, "publicKey": b64(bytes(private.public_key)), "privateKey": b64(bytes(private)),
            "message": message, "sealed": b64(box)}


def signature(name, message):
    signing = nacl.signing.SigningKey(fixed_bytes(f"signing seed {name}", 32))
    secret = bytes(signing) + bytes(signing.verify_key)  # libsodium's 64-byte secret key
    signed = signing.sign(message)
    assert signing.verify_key.verify(signed) == message
    return {"name": name, "secretKey": b64(secret), "publicKey": b64(bytes(signing.verify_key)),
            "message": b64(message), "signed": b64(bytes(signed))}


SMALL_OPS, SMALL_MEM = 1, 65536


def main():
    vectors = {
        "k002": [
            k002("ascii", "Hello, vault!"),
            k002("empty", ""),
            k002("unicode", "Caf\u00e9 \u2013 na\u00efve \U0001F600\u00a0\u00abguillemets\u00bb"),
            k002("json", '{"type":"createInternetAccount","id":"1_2","password":"a-b-c"}'),
        ],
        "password": [
            password_text("p003 plain", "formatP003", "argon2id13", SMALL_OPS, SMALL_MEM,
                          "correct horse battery staple", "vault content", False),
            password_text("p003 challenge", "formatP003", "argon2id13", SMALL_OPS, SMALL_MEM,
                          "p\u00e4ssw\u00f6rd \U0001F511", "{\"pro\":\"donn\u00e9es\"}", True),
            password_text("p003 empty", "formatP003", "argon2id13", SMALL_OPS, SMALL_MEM, "", "", True),
            # Decomposed accents (not NFC): passwords are hashed as typed, never normalised.
            password_text("p003 decomposed password", "formatP003", "argon2id13", SMALL_OPS, SMALL_MEM,
                          "pa\u0308sswo\u0308rd e\u0301te\u0301", "as typed", False),
            password_text("p003 argon2i", "formatP003", "argon2i13", 3, SMALL_MEM, "older", "written by argon2i", False),
            password_text("p003 production limits", "formatP003", "argon2id13",
                          sodium.crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                          sodium.crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE, "master", "as stored on disk", False),
            password_text("p002 challenge", "formatP002", "argon2i13", 3, SMALL_MEM,
                          "legacy password", "legacy content", True),
        ],
        "sealed": [
            sealed("text", "sealed shared-vault key \u2713"),
            sealed("empty", ""),
        ],
        "signature": [
            signature("device challenge", fixed_bytes("device challenge", 32)),
            signature("empty", b""),
        ],
    }
    OUT.write_text(json.dumps(vectors, indent=2, ensure_ascii=False) + "\n", encoding="utf-8")
    print(f"wrote {OUT}")


if __name__ == "__main__":
    main()
