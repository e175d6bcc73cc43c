#!/usr/bin/env python3
"""Checks that the includes of src/ follow the order of the libraries.

    scripts/check-layers.py            fails (status 1) on every include that runs against the order
    scripts/check-layers.py --matrix   prints how often each top folder of src/ includes each other one

The libraries, lowest first, each allowed to include only itself and the ones before it:

    base      core/ foundations (json, time, async, format, l10n, config, tags, version), then
              platform/, then the app info (core/app_info)
    data      data/models/, then data/engines/, then the client, cache and push channel (data/),
              then state/, then data/repositories/, then the hub loader (data/hub/hub_loader)
    services  services/ (links, usage, store update, match reminders, reset, assistant, floating
              window)
    ui        ui/
    main      main/

Within a library a room includes only itself and the rooms before it. Nothing below ui/ includes Qt
Gui, Qt Widgets or Qt Svg. The runner (runner/) includes only itself; of it, main/ includes only the
embedding interface in runner/common/.
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SRC = ROOT / "src"

# (path prefix under src/, library rank, room rank within the library); the longest prefix wins.
ROOMS = [
    ("core/", 0, 0),
    ("platform/", 0, 1),
    ("core/app_info", 0, 2),
    ("data/models/", 1, 0),
    ("data/api_exception", 1, 0),
    ("data/ranked/", 1, 0),
    ("data/engines/record_readings", 1, 0),  # read by the models themselves
    ("data/engines/ordered_map", 1, 0),  # a plain container, used by the ranked analysis too
    ("data/engines/tolerance", 1, 0),  # the threshold comparisons, used by the ranked analysis too
    ("data/engines/", 1, 1),
    ("data/", 1, 2),
    ("state/", 1, 3),
    ("data/repositories/", 1, 4),
    ("data/hub/hub_loader", 1, 5),  # loads a hub through the repository
    ("services/", 2, 0),
    ("ui/", 3, 0),
    ("main/", 4, 0),
]
LIBRARIES = ["velloran_base", "velloran_data", "velloran_services", "velloran_ui", "velloran_main"]

QT_INCLUDE_ROOTS = [Path("/usr/include/x86_64-linux-gnu/qt6"), Path("/usr/include/qt6")]
QT_GUI_MODULES = ["QtGui", "QtWidgets", "QtSvg", "QtSvgWidgets", "QtOpenGLWidgets", "QtPrintSupport"]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def room_of(relative):
    best = None
    for prefix, library, room in ROOMS:
        if relative.startswith(prefix) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, library, room)
    return best


def is_gui_header(name):
    # <QPainter>, <QtGui/QPainter>, <QtWidgets>
    first = name.split("/")[0]
    if first in QT_GUI_MODULES:
        return True
    for root in QT_INCLUDE_ROOTS:
        if any((root / module / name).is_file() for module in QT_GUI_MODULES):
            return True
    return False


def sources():
    for path in sorted(SRC.rglob("*")):
        if path.suffix in (".h", ".cpp") and path.is_file():
            yield path


def includes(path):
    with path.open(encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2)


def resolve(path, name):
    """The included file's path under src/, or None for a file outside it (or generated)."""
    for candidate in (SRC / name, path.parent / name):
        if candidate.is_file():
            resolved = candidate.resolve()
            if SRC in resolved.parents:
                return resolved.relative_to(SRC).as_posix()
    return None


def check():
    failures = []
    for path in sources():
        relative = path.relative_to(SRC).as_posix()
        if relative.startswith("runner/"):
            for number, kind, name in includes(path):
                target = resolve(path, name) if kind == '"' else None
                if target is not None and not target.startswith("runner/"):
                    failures.append(f"src/{relative}:{number}: the runner includes only runner/: {name}")
            continue
        own = room_of(relative)
        if own is None:
            failures.append(f"src/{relative}: a folder with no place in the order")
            continue
        for number, kind, name in includes(path):
            if kind == "<":
                if own[1] < LIBRARIES.index("velloran_ui") and is_gui_header(name):
                    failures.append(f"src/{relative}:{number}: Qt Gui or Widgets below ui/: <{name}>")
                continue
            resolved = resolve(path, name)
            if resolved is None:
                continue  # generated; not ours to order
            if resolved.startswith("runner/"):
                if not (own[1] == LIBRARIES.index("velloran_main") and resolved.startswith("runner/common/")):
                    failures.append(f"src/{relative}:{number}: includes the runner: {name}")
                continue
            target = room_of(resolved)
            if target is None:
                failures.append(f"src/{relative}:{number}: includes a folder with no place in the order: {name}")
            elif target[1] > own[1]:
                failures.append(f"src/{relative}:{number}: {LIBRARIES[own[1]]} includes {LIBRARIES[target[1]]}: {name}")
            elif target[1] == own[1] and target[2] > own[2]:
                failures.append(f"src/{relative}:{number}: {own[0]} includes {target[0]}, which comes after it: {name}")
    for failure in failures:
        print(failure)
    if failures:
        print(f"layer check: {len(failures)} include(s) against the order")
        return 1
    print("layer check: every include follows the order")
    return 0


def matrix():
    folders = sorted({p.relative_to(SRC).parts[0] for p in sources() if len(p.relative_to(SRC).parts) > 1})
    counts = {(a, b): 0 for a in folders for b in folders}
    for path in sources():
        parts = path.relative_to(SRC).parts
        if len(parts) < 2:
            continue
        for _, kind, name in includes(path):
            target = name.split("/")[0]
            if kind == '"' and target in folders and (SRC / name).is_file():
                counts[(parts[0], target)] += 1
    width = max(len(f) for f in folders) + 2
    print("includes of (row) -> (column)".ljust(width))
    print("".ljust(width) + "".join(f.rjust(width) for f in folders))
    for a in folders:
        print(a.ljust(width) + "".join((str(counts[(a, b)]) if counts[(a, b)] else ".").rjust(width) for b in folders))
    return 0


if __name__ == "__main__":
    sys.exit(matrix() if "--matrix" in sys.argv[1:] else check())
