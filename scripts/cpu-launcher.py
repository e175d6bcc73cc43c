#!/usr/bin/env python3
"""Runs a compile or link command and appends its CPU seconds (user + system, with children) and
its output file to the log named by VELLORAN_CPU_LOG, one tab-separated line per command.

    cpu-launcher.py <command...>      (as CMAKE_CXX_COMPILER_LAUNCHER)
"""

import os
import sys


def output_of(args):
    for i, arg in enumerate(args):
        if arg == "-o" and i + 1 < len(args):
            return args[i + 1]
    return args[-1] if args else "?"


def main():
    args = sys.argv[1:]
    pid = os.fork()
    if pid == 0:
        try:
            os.execvp(args[0], args)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    log = os.environ.get("VELLORAN_CPU_LOG")
    if log:
        line = f"{usage.ru_utime:.2f}\t{usage.ru_stime:.2f}\t{output_of(args)}\n"
        with open(log, "a", encoding="utf-8") as f:
            f.write(line)
    return os.waitstatus_to_exitcode(status)


if __name__ == "__main__":
    sys.exit(main())
