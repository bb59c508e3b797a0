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
# It also counts the peak resident memory of each of the tool's text
# commands against the size of its input, on the same text (url-encode also
# on a text of characters that are all escaped, gbk-to-utf8 and
# utf8-to-gbk on a text and a carrier that convert).
#
# Usage: bench/cli.sh VORNELIX_BINARY OUTPUT_FILE [OLD_VORNELIX_BINARY]
# Writes lines "NAME NANOSECONDS" (medians) and "Memory_COMMAND RATIO" to
# OUTPUT_FILE; REPETITIONS (default 5) runs of each, ours and the
# pipeline's taking turns. With an old tool, it takes its turn beside ours
# and its lines are named Old_*.
set -eu

tool=${1:?usage: $0 VORNELIX_BINARY OUTPUT_FILE [OLD_VORNELIX_BINARY]}
out=${2:?usage: $0 VORNELIX_BINARY OUTPUT_FILE [OLD_VORNELIX_BINARY]}
old_tool=${3:-}
for program in iconv openssl python3 /usr/bin/time; do
  command -v "$program" >/dev/null || { echo "$program is not installed" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

python3 - "$tool" "$out" "$tmp" "${REPETITIONS:-5}" "$old_tool" <<'PY'
import os
import statistics
import subprocess
import sys
import time

tool, out, tmp, repetitions, old_tool = sys.argv[1:6]
repetitions = int(repetitions)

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

# The tool writes to standard output, redirected to the file as the
# pipeline's is: -o replaces its file whole (written, synced, renamed), and
# a sync (ext4's, here) also writes out whatever else is waiting, the
# pipeline's last output among it, so it would time the disk.
def runs(program):
    return {
        "encrypt": (f"'{program}' encrypt --no-newline '{plain}' >'{cipher_ours}'"),
        "decrypt": (f"'{program}' decrypt --no-newline '{cipher_theirs}' >'{back_ours}'"),
    }


PIPELINES = {
    "encrypt": f"iconv -f UTF-8 -t GBK <'{plain}' | "
               f"openssl enc -aes-128-ecb -base64 -A -K {hex_key} >'{cipher_theirs}'",
    "decrypt": f"openssl enc -d -aes-128-ecb -base64 -A -K {hex_key} <'{cipher_theirs}' | "
               f"iconv -f GBK -t UTF-8 >'{back_theirs}'",
}


def timed(command, shell):
    # Nothing of the run before is left to write out during this one: the
    # same tool timed twice in a round differed by 12 % without it, 5 % with.
    os.sync()
    start = time.perf_counter()
    subprocess.run(command, shell=shell, env=env, check=True)
    return time.perf_counter() - start


def read(path):
    with open(path, "rb") as f:
        return f.read()


def same(name):
    if name == "encrypt":
        return read(cipher_ours) == read(cipher_theirs)
    return read(back_ours) == read(back_theirs) == text


sides = {"Ours": tool}
if old_tool:
    sides["Old"] = old_tool
lines = []
for name, pipeline in PIPELINES.items():
    times = {side: [] for side in list(sides) + ["Pipeline"]}
    timed(pipeline, True)  # warm-up, and the cipher text decrypt reads
    for program in sides.values():
        timed(runs(program)[name], True)
    for _ in range(repetitions):
        for side, program in sides.items():
            times[side].append(timed(runs(program)[name], True))
            if not same(name):
                sys.exit(f"{program} {name} and the pipeline give different bytes")
        times["Pipeline"].append(timed(pipeline, True))
    for side, values in times.items():
        lines.append(f"{side}_{name} {statistics.median(values) * 1e9:.0f}")

# Peak memory: each command once on its input, the result to a file.
carrier_source = os.path.join(tmp, "carrier-source.txt")
with open(carrier_source, "wb") as f:
    # U+4E2D U+6587 in UTF-8 (E4 B8 AD E6 96 87) pair up as three code
    # page 936 codes, so that gbk-to-utf8 converts the whole text.
    f.write("\u4e2d\u6587 ab;".encode() * 600_000)
carrier = os.path.join(tmp, "carrier.txt")
subprocess.run([tool, "gbk-to-utf8", "--no-newline", "-o", carrier, carrier_source],
               env=env, check=True)
escaped = os.path.join(tmp, "escaped.txt")
with open(escaped, "wb") as f:
    f.write("%&/\u4e2d".encode() * 1_500_000)
MEMORY = [("encrypt", plain), ("decrypt", cipher_theirs), ("url-encode", plain),
          ("url-encode-escaped", escaped), ("gbk-to-utf8", carrier_source),
          ("utf8-to-gbk", carrier)]


def peak(command):
    """The peak resident bytes of one run of `command`, from GNU time (a
    child of this process would count this process's memory as its own)."""
    report = os.path.join(tmp, "peak.txt")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + command, env=env,
                   check=True, stdout=subprocess.DEVNULL)
    return int(read(report).split()[-1]) * 1024  # KiB on Linux


for side, program in sides.items():
    for name, path in MEMORY:
        command = name.replace("-escaped", "")
        result = os.path.join(tmp, "memory.out")
        used = peak([program, command, "-o", result, path])
        lines.append(f"Memory{side}_{name} {used / os.path.getsize(path):.2f}")
lines.append(f"Bytes {len(text)}")
with open(out, "w") as f:
    f.write("\n".join(lines) + "\n")
PY
