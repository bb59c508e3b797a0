#!/usr/bin/env python3
"""Runs the shell sessions of the documentation and compares what they print.

    check_sessions.py VORNELIX_TOOL DOC.md...

A session is a ```sh block marked "<!-- checked -->": lines that begin
with "$ " are commands, the lines up to the next command what it prints
(standard output and standard error together). The commands run one after
the other in one bash, in an empty folder, with the tool on the PATH as
`vornelix` and no VORNELIX_KEY set, so a session may build on its earlier
commands and ask for `$?`.
"""
import os
import subprocess
import sys
import tempfile

from doc_blocks import marked_blocks

SEPARATOR = "\x1e"


def sessions(paths):
    for path in paths:
        for language, first, lines in marked_blocks(path, "checked"):
            if language != "sh":
                continue
            steps = []
            for number, line in enumerate(lines, first):
                if line.startswith("$ "):
                    steps.append((number, line[2:], []))
                elif steps:
                    steps[-1][2].append(line)
                else:
                    raise SystemExit("%s:%d: a checked session begins with a command (\"$ \")"
                                     % (path, number))
            yield path, first, steps


def main():
    tool, docs = os.path.abspath(sys.argv[1]), sys.argv[2:]
    passed = failed = 0
    with tempfile.TemporaryDirectory() as work:
        bin_dir = os.path.join(work, "bin")
        os.mkdir(bin_dir)
        os.symlink(tool, os.path.join(bin_dir, "vornelix"))
        env = {k: v for k, v in os.environ.items() if k != "VORNELIX_KEY"}
        env["PATH"] = bin_dir + os.pathsep + env.get("PATH", "")
        for path, first, steps in sessions(docs):
            folder = tempfile.mkdtemp(dir=work)
            # Each command's output starts after a separator; the status of
            # the command before it is kept for an `echo $?`.
            script = ["exec 2>&1", "vx_status=0"]
            for _, command, _ in steps:
                script += ["printf '%s\\n'" % SEPARATOR, "(exit $vx_status)", command,
                           "vx_status=$?"]
            run = subprocess.run(["bash", "-c", "\n".join(script)], cwd=folder, env=env,
                                 capture_output=True)
            outputs = run.stdout.decode("utf-8", errors="replace").split(SEPARATOR + "\n")[1:]
            for (number, command, want), got in zip(steps, outputs + [""] * len(steps)):
                expected = "".join(line + "\n" for line in want)
                if got == expected:
                    passed += 1
                else:
                    failed += 1
                    print("FAIL %s:%d: $ %s\n  printed  %r\n  expected %r"
                          % (path, number, command, got, expected))
    if passed + failed == 0:
        print("FAIL no checked session in %s" % " ".join(docs))
        failed = 1
    print("documented sessions: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
