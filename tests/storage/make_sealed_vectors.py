#!/usr/bin/env python3
"""Computes the fixed sealed-format vectors recorded in test_sealed.cpp without any Corvada
code: ZIP archives from Python's zipfile, AES from the openssl command line, Base64 from
Python. Run it by hand when a vector has to be re-derived; the tests never run it."""
import base64
import hashlib
import io
import subprocess
import zipfile

MEMBER = "ahaaaa.what"
STAMP = (2024, 5, 17, 13, 45, 32)  # local time written into the archive


def openssl_enc(args, data):
    return subprocess.run(["openssl", "enc"] + args, input=data, capture_output=True,
                          check=True).stdout


def key_and_iv(passphrase):
    key = hashlib.sha256(passphrase).digest()
    iv = openssl_enc(["-aes-256-ecb", "-nopad", "-K", key.hex()], bytes(16))
    return key, iv


def file_cipher(passphrase, data):
    key, iv = key_and_iv(passphrase)
    full = len(data) // 16 * 16
    head = b""
    if full:
        head = openssl_enc(["-aes-256-cbc", "-nopad", "-K", key.hex(), "-iv", iv.hex()],
                           data[:full])
    tail = data[full:]
    if tail:
        chain = head[-16:] if full else iv
        stream = openssl_enc(["-aes-256-ecb", "-nopad", "-K", key.hex()], chain)
        tail = bytes(a ^ b for a, b in zip(tail, stream))
    return head + tail


def archive(plain):
    info = zipfile.ZipInfo(MEMBER, date_time=STAMP)
    info.compress_type = zipfile.ZIP_DEFLATED if plain else zipfile.ZIP_STORED
    info.create_system = 0
    info.external_attr = 0x20
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        z.writestr(info, plain, compresslevel=6)
    return out.getvalue()


def sealed_file(passphrase, plain):
    return base64.b64encode(file_cipher(passphrase, archive(plain))).decode()


def sealed_string(passphrase, text):
    key, iv = key_and_iv(passphrase)
    return base64.b64encode(openssl_enc(["-aes-256-cfb8", "-K", key.hex(), "-iv", iv.hex()],
                                        text)).decode()


if __name__ == "__main__":
    for passphrase, plain in [(b"correct horse", b"Hello, Corvada!\nThe quick brown fox."),
                              (b"k79mu7pliy$]{?$mujooomh685mt98675?", b""),
                              (b"", b"0123456789abcdef")]:
        print("file", passphrase, plain, archive(plain).hex(), sealed_file(passphrase, plain))
    for passphrase, text in [(b"correct horse", b"Tags: news, \xc3\xa9t\xc3\xa9"),
                             (b"", b"hello")]:
        print("string", passphrase, text, sealed_string(passphrase, text))
