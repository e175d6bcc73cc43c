#!/usr/bin/env python3
"""Sums a CPU log of scripts/cpu-launcher.py: CPU seconds of compiling per library or test program,
of linking, and the costliest units.

    cpu-report.py <log>
"""

import collections
import sys


def target_of(output):
    for part in output.split("/"):
        if part.endswith(".dir"):
            return part[: -len(".dir")]
    return None


def main():
    compile_by_target = collections.defaultdict(float)
    units = []
    link = 0.0
    total_user = total_sys = 0.0
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 3:
                continue
            user, system, output = float(fields[0]), float(fields[1]), fields[2]
            if output.endswith(".sh"):
                continue  # the whole run, as scripts/ci-timing.sh times it
            total_user += user
            total_sys += system
            target = target_of(output) if output.endswith(".o") else None
            if target is None:
                link += user + system
                continue
            compile_by_target[target] += user + system
            units.append((user + system, output))
    compiling = sum(compile_by_target.values())
    print(f"compiler and linker CPU: {total_user:.0f} s user + {total_sys:.0f} s system; "
          f"{compiling:.0f} s compiling in {len(units)} units, {link:.0f} s linking and archiving")
    print("compile CPU seconds per library or program:")
    for target, seconds in sorted(compile_by_target.items(), key=lambda kv: -kv[1]):
        print(f"  {seconds:7.1f}  {target}")
    print("costliest units:")
    for seconds, output in sorted(units, reverse=True)[:10]:
        print(f"  {seconds:7.1f}  {output}")


if __name__ == "__main__":
    main()
