#!/usr/bin/env python3
"""Checks that the includes of src/ follow the order of the libraries and of the folders inside them.

    scripts/check-layers.py                 fails (status 1) on every include that runs against the order
    scripts/check-layers.py --matrix        prints how often each top folder of src/ includes each other one
    scripts/check-layers.py --matrix ui     the same for the folders inside src/ui/ (or services, data, ...)
    scripts/check-layers.py --src DIR       checks another tree laid out like src/ (the check's own test)

The libraries, lowest first, each allowed to include only itself and the ones before it:

    base      core/ foundations (json, time, async, format, l10n, config, tags, version), then
              platform/, then the app info (core/app_info)
    data      data/models/, then data/engines/, then the client, cache and push channel (data/),
              then state/, then data/repositories/, then the hub loader and the hub's home data
              (data/hub/hub_loader, data/hub/home_data)
    services  usage/ < links/ < live/ < accounts/ < hub/, now/, settings/, ranked/, league/, analytics/,
              community/, schedule/ < the app services at services/ itself (shell state, tag adder, store
              update, match reminders, reset, assistant)
    ui        design/ < widgets/ < components/ < nav/ < band/ < capture/ < charts/ < report/ <
              sheets/ < accounts/, settings/, intro/ < live/ < hub/ < now/ < ranked/, league/,
              analytics/, tactical/, schedule/ < community/ < shell/
    main      main/

Within a library a room includes only itself and the rooms before it. In services/ and ui/ every
folder is a room of its own, and the folders of one rank (separated by commas above) include none of
each other; a folder of either with no place in the order fails. Nothing below ui/ includes Qt Gui,
Qt Widgets or Qt Svg. The runner (runner/) includes only itself; of it, main/ includes only the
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
    ("data/hub/home_data", 1, 5),  # the hub's data, read against the saved tags
    ("services/usage/", 2, 0),
    ("services/links/", 2, 1),
    ("services/live/", 2, 2),
    ("services/accounts/", 2, 3),
    ("services/hub/", 2, 4),
    ("services/now/", 2, 4),
    ("services/ranked/", 2, 4),
    ("services/league/", 2, 4),
    ("services/analytics/", 2, 4),
    ("services/community/", 2, 4),
    ("services/schedule/", 2, 4),
    ("services/settings/", 2, 4),
    ("services/", 2, 5),  # the app services beside the folders: shell state, reset, floating window ...
    ("ui/design/", 3, 0),
    ("ui/widgets/", 3, 1),
    ("ui/components/", 3, 2),
    ("ui/nav/", 3, 3),
    ("ui/band/", 3, 4),
    ("ui/capture/", 3, 5),
    ("ui/charts/", 3, 6),
    ("ui/report/", 3, 7),
    ("ui/sheets/", 3, 8),
    ("ui/accounts/", 3, 9),
    ("ui/settings/", 3, 9),
    ("ui/intro/", 3, 9),
    ("ui/live/", 3, 10),
    ("ui/hub/", 3, 11),
    ("ui/now/", 3, 12),
    ("ui/ranked/", 3, 13),
    ("ui/league/", 3, 13),
    ("ui/analytics/", 3, 13),
    ("ui/tactical/", 3, 13),
    ("ui/community/", 3, 14),  # its rows and army cards are the ranked screen's
    ("ui/schedule/", 3, 13),
    ("ui/shell/", 3, 15),
    ("main/", 4, 0),
]
LIBRARIES = ["velloran_base", "velloran_data", "velloran_services", "velloran_ui", "velloran_main"]
# The libraries in which every folder is a room: rooms of one rank there include none of each other,
# and a folder that ROOMS does not name has no place.
FOLDER_ROOMS = ("services/", "ui/")

QT_INCLUDE_ROOTS = [Path("/usr/include/x86_64-linux-gnu/qt6"), Path("/usr/include/qt6")]
QT_GUI_MODULES = ["QtGui", "QtWidgets", "QtSvg", "QtSvgWidgets", "QtOpenGLWidgets", "QtPrintSupport"]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def room_of(relative):
    best = None
    for prefix, library, room in ROOMS:
        if relative.startswith(prefix) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, library, room)
    if best is not None and best[0] in FOLDER_ROOMS and "/" in relative[len(best[0]):]:
        return None  # a folder of services/ or ui/ that the order does not name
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
            elif target[1:] == own[1:] and target[0] != own[0] and own[0].startswith(FOLDER_ROOMS):
                failures.append(f"src/{relative}:{number}: {own[0]} includes {target[0]}, which stands beside it: {name}")
    for failure in failures:
        print(failure)
    if failures:
        print(f"layer check: {len(failures)} include(s) against the order")
        return 1
    print("layer check: every include follows the order")
    return 0


def matrix(inside=None):
    """The include counts between the top folders of src/, or between the folders inside src/<inside>/
    (its own files standing as "(files)")."""
    def folder_of(relative):
        parts = relative.split("/")
        if inside is None:
            return parts[0] if len(parts) > 1 else None
        if parts[0] != inside:
            return None
        return parts[1] if len(parts) > 2 else "(files)"

    counts = {}
    for path in sources():
        own = folder_of(path.relative_to(SRC).as_posix())
        if own is None:
            continue
        for _, kind, name in includes(path):
            resolved = resolve(path, name) if kind == '"' else None
            target = folder_of(resolved) if resolved else None
            if target is not None and target != own:
                counts[(own, target)] = counts.get((own, target), 0) + 1
    ranked = {}
    for prefix, library, room in ROOMS:
        parts = prefix.rstrip("/").split("/")
        if inside is None or (parts[0] == inside and len(parts) == 2):
            ranked.setdefault(parts[-1], (library, room))
    folders = sorted({f for pair in counts for f in pair}, key=lambda f: (ranked.get(f, (9, 99)), f))
    if not folders:
        print("no includes between folders")
        return 0
    width = max(len(f) for f in folders) + 2
    print("includes of (row) -> (column)")
    print("".ljust(width) + "".join(f.rjust(width) for f in folders))
    for a in folders:
        print(a.ljust(width) + "".join((str(counts[(a, b)]) if (a, b) in counts else ".").rjust(width) for b in folders))
    both = sorted({tuple(sorted(pair)) for pair in counts if (pair[1], pair[0]) in counts})
    print(f"{len(both)} pair(s) of folders include each other" + (": " + ", ".join(" and ".join(p) for p in both) if both else ""))
    return 0


def main(arguments):
    global SRC
    if "--src" in arguments:
        at = arguments.index("--src")
        SRC = Path(arguments[at + 1]).resolve()
        del arguments[at:at + 2]
    if "--matrix" in arguments:
        at = arguments.index("--matrix")
        return matrix(arguments[at + 1] if at + 1 < len(arguments) else None)
    return check()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
