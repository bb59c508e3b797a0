#!/usr/bin/env python3
"""Decrypts every cipher text written into the documentation and the example.

    check_cipher_texts.py VORNELIX_TOOL FILE...

A cipher text is any Base64 word that decodes to whole 16-byte blocks. Each
must decrypt, through the vornelix tool (the plug-in's own code, which also
checks the padding and that the bytes are code page 936 text), under a key
named near it, to a text named near it: "near" is the eight lines before
and after. Keys are looked for among the quoted strings there ("...",
`...`, '...') and VORNELIX_KEY=... settings. So a cipher text that was
copied with one character wrong, or that no longer matches its text or key,
fails, and so does a document that shows one without saying what it is.
"""
import base64
import binascii
import os
import re
import subprocess
import sys

CIPHER = re.compile(r"(?<![A-Za-z0-9+/=])([A-Za-z0-9+/]{16,}={0,2})(?![A-Za-z0-9+/=])")
QUOTED = re.compile(r'"([^"\n]+)"|`([^`\n]+)`|\'([^\'\n]+)\'')
KEY_SETTING = re.compile(r"VORNELIX_KEY=([^\s'\"]+)")
NEAR = 8


def cipher_texts(line):
    for match in CIPHER.finditer(line):
        word = match.group(1)
        if len(word) % 4:
            continue
        try:
            data = base64.b64decode(word, validate=True)
        except binascii.Error:
            continue
        if data and len(data) % 16 == 0:
            yield word


def keys_near(window):
    keys = []
    for match in QUOTED.finditer(window):
        keys.append(next(group for group in match.groups() if group is not None))
    keys += KEY_SETTING.findall(window)
    fitting = []
    for key in dict.fromkeys(keys):  # in order, once each
        try:
            size = len(key.encode("gbk"))
        except UnicodeEncodeError:
            continue
        if 1 <= size <= 16:
            fitting.append(key)
    return fitting


def decrypt(tool, cipher, key):
    run = subprocess.run([tool, "decrypt"], input=cipher.encode("ascii"), capture_output=True,
                         env=dict(os.environ, VORNELIX_KEY=key))
    if run.returncode != 0:
        return None
    return run.stdout.decode("utf-8").removesuffix("\n")


def main():
    tool, paths = sys.argv[1], sys.argv[2:]
    found = failed = 0
    for path in paths:
        lines = open(path, encoding="utf-8").read().split("\n")
        for number, line in enumerate(lines):
            for cipher in cipher_texts(line):
                found += 1
                window = "\n".join(lines[max(0, number - NEAR):number + NEAR + 1])
                keys = keys_near(window)
                named = [(key, text) for key, text in ((k, decrypt(tool, cipher, k)) for k in keys)
                         if text is not None and (text in window if text else '""' in window)]
                if named:
                    key, text = named[0]
                    print("ok   %s:%d: %s is %s under %s" % (path, number + 1, cipher, ascii(text),
                                                            ascii(key)))
                else:
                    failed += 1
                    print("FAIL %s:%d: %s decrypts under none of the %d keys named near it to a "
                          "text named near it" % (path, number + 1, cipher, len(keys)))
    if found == 0:
        print("FAIL no cipher text found in %s" % " ".join(paths))
        failed += 1
    print("cipher texts in the documents: %d passed, %d failed" % (found - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
