#!/bin/sh
# Times `vornelix encrypt` and `vornelix decrypt` on a large text beside the
# pipeline a user would run instead, in the same run, and checks that both
# give the same bytes:
#   iconv -f UTF-8 -t GBK | openssl enc -aes-128-ecb -base64 -A -K HEX
#   openssl enc -d -aes-128-ecb -base64 -A -K HEX | iconv -f GBK -t UTF-8
# OpenSSL runs its table code: OPENSSL_ia32cap masks AES-NI (ECX bit 25 of
# CPUID leaf 1, bit 57 of the mask) and SSSE3 (ECX bit 9, bit 41), since
# with SSSE3 left on it takes its vector-permute AES instead.
#
# The text is 6,000,000 characters of ASCII words and Chinese characters
# (about 8.8 MB of UTF-8), made by a fixed generator so that every run sees
# the same bytes.
#
# Usage: bench/cli.sh VORNELIX_BINARY OUTPUT_FILE
# Writes lines "NAME NANOSECONDS" (medians) to OUTPUT_FILE; REPETITIONS
# (default 5) runs of each, ours and the pipeline's taking turns.
set -eu

tool=${1:?usage: $0 VORNELIX_BINARY OUTPUT_FILE}
out=${2:?usage: $0 VORNELIX_BINARY OUTPUT_FILE}
for program in iconv openssl python3; do
  command -v "$program" >/dev/null || { echo "$program is not installed" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

python3 - "$tool" "$out" "$tmp" "${REPETITIONS:-5}" <<'PY'
import os
import statistics
import subprocess
import sys
import time

tool, out, tmp, repetitions = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])

# A linear congruential generator: the same text on every machine and run.
state = 12345


def next_value(bound):
    global state
    state = (state * 1103515245 + 12345) & 0x7FFFFFFF
    return (state >> 8) % bound


LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
pieces, length = [], 0
while length < 6_000_000:
    if next_value(100) < 60:  # an ASCII word and its separator
        word = "".join(LETTERS[next_value(len(LETTERS))] for _ in range(1 + next_value(8)))
        word += "\n" if next_value(12) == 0 else " "
    else:  # a run of CJK ideographs, every one of them in code page 936
        word = "".join(chr(0x4E00 + next_value(0x9FA5 - 0x4E00 + 1))
                       for _ in range(1 + next_value(4)))
    pieces.append(word)
    length += len(word)
text = "".join(pieces)[:6_000_000].encode("utf-8")
plain = os.path.join(tmp, "text.txt")
with open(plain, "wb") as f:
    f.write(text)

key = "0123456789abcdef"
hex_key = key.encode().hex()
env = dict(os.environ, VORNELIX_KEY=key, OPENSSL_ia32cap="~0x200020000000000")
cipher_ours, cipher_theirs = (os.path.join(tmp, n) for n in ("ours.b64", "theirs.b64"))
back_ours, back_theirs = (os.path.join(tmp, n) for n in ("ours.txt", "theirs.txt"))

RUNS = {
    "encrypt": (
        [tool, "encrypt", "--no-newline", "-o", cipher_ours, plain],
        f"iconv -f UTF-8 -t GBK <'{plain}' | "
        f"openssl enc -aes-128-ecb -base64 -A -K {hex_key} >'{cipher_theirs}'"),
    "decrypt": (
        [tool, "decrypt", "--no-newline", "-o", back_ours, cipher_theirs],
        f"openssl enc -d -aes-128-ecb -base64 -A -K {hex_key} <'{cipher_theirs}' | "
        f"iconv -f GBK -t UTF-8 >'{back_theirs}'"),
}


def timed(command, shell):
    start = time.perf_counter()
    subprocess.run(command, shell=shell, env=env, check=True)
    return time.perf_counter() - start


def read(path):
    with open(path, "rb") as f:
        return f.read()


lines = []
for name, (ours, theirs) in RUNS.items():
    times = {"ours": [], "theirs": []}
    timed(theirs, True)  # warm-up, and the cipher text decrypt reads
    timed(ours, False)
    for _ in range(repetitions):
        times["ours"].append(timed(ours, False))
        times["theirs"].append(timed(theirs, True))
    if name == "encrypt":
        same = read(cipher_ours) == read(cipher_theirs)
    else:
        same = read(back_ours) == read(back_theirs) == text
    if not same:
        sys.exit(f"vornelix {name} and the pipeline give different bytes")
    lines.append(f"Ours_{name} {statistics.median(times['ours']) * 1e9:.0f}")
    lines.append(f"Pipeline_{name} {statistics.median(times['theirs']) * 1e9:.0f}")
lines.append(f"Bytes {len(text)}")
with open(out, "w") as f:
    f.write("\n".join(lines) + "\n")
PY
