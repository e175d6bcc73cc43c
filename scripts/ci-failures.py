#!/usr/bin/env python3
"""Prints, for each test CTest's last run failed, the lines that say why: the failed assertions,
sanitizer reports, crashes and time-outs. CI shows only the end of the log, so this goes last."""
import re
import sys
from pathlib import Path

MAX_LINES_PER_TEST = 40

build = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
log = build / "Testing" / "Temporary" / "LastTest.log"
if not log.exists():
    sys.exit(0)

sections = {}
name = None
lines = []
for line in log.read_text(errors="replace").splitlines():
    started = re.match(r"^\d+/\d+ Testing: (.+)$", line)
    if started:
        name, lines = started.group(1), []
        continue
    if name is None:
        continue
    lines.append(line)
    if line.startswith("Test Failed") or line.startswith("Test Passed") or re.match(r'^".+" end time:', line):
        if line.startswith("Test Failed"):
            sections[name] = list(lines)

if not sections:
    sys.exit(0)

reason = re.compile(r"(: Failure$|^\[  FAILED  \]|ERROR: \w+Sanitizer|^SUMMARY: |runtime error:|"
                    r"Segmentation fault|Aborted|Timeout|terminate called|Assertion .* failed)")
print("\n==== Why the failed tests failed ====")
for name, body in sections.items():
    picked = []
    for i, line in enumerate(body):
        if reason.search(line):
            # A gtest failure's message follows its location line.
            span = body[i:i + 6] if line.endswith(": Failure") else [line]
            picked.extend(span)
    if not picked:
        picked = body[-15:]
    # A shuffled program's seed replays its order: --gtest_shuffle --gtest_random_seed=N.
    picked = [l for l in body if "Randomizing tests' orders with a seed of" in l][:1] + picked
    print(f"-- {name}")
    seen = set()
    shown = [l for l in picked if not (l in seen or seen.add(l))]
    for line in shown[:MAX_LINES_PER_TEST]:
        print(f"   {line[:300]}")
