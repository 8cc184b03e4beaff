#!/usr/bin/env python3
"""Checks the include rules of docs/architecture.md ("Which folder may include which") over src/.

Every project include ("host/...", "app/...", a game folder) of every file under src/ must be allowed for
the file's folder. Prints each include that breaks a rule and exits 1; exits 0 when all hold.
Usage: tools/check_includes.py [repository root]
"""
import pathlib
import re
import sys

# The host's layers, top to bottom; a layer may include its own folders and every layer below it.
LAYERS = [
    {"render/gl", "audio/sdl"},
    {"data", "ui", "render", "physics", "audio", "prefs", "ads"},
    {"mesh"},
    {"scene", "loop", "meta", "input"},
    {"math", "platform"},
]
# Beside the layers: what a system may include of another system.
SYSTEM_EXTRAS = {"data": {"audio"}, "ui": {"prefs", "ads"}, "prefs": {"audio"}, "ads": {"data"}}
# The bottom layer includes nothing of the host but its own folder.
OWN_ONLY = {"math", "platform"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def host_folder(path):
    """'host/render/gl/x.h' -> 'render/gl'; 'host/scene_host.h' -> ''."""
    parts = path.split("/")[1:-1]
    if len(parts) >= 2 and "/".join(parts[:2]) in LAYERS[0]:
        return "/".join(parts[:2])
    return parts[0] if parts else ""


def layer_of(folder):
    return next(i for i, layer in enumerate(LAYERS) if folder in layer)


def allowed(source, target):
    """Whether `source` (a path under src/) may include `target` (an include path)."""
    top, other = source.split("/")[0], target.split("/")[0]
    if top == "app":
        return True
    if other == "app":
        return False
    if top != "host":
        return True  # the game folders and the demo: any host header and each other's
    if other != "host":
        return False  # the host knows no game class
    mine, theirs = host_folder(source), host_folder(target)
    if mine == "" or mine == theirs:
        return True  # scene_host.* assembles the systems: any host folder
    if theirs == "":
        return False
    if mine in OWN_ONLY:
        return False
    if mine in LAYERS[0] and theirs == mine.split("/")[0]:
        return True  # gl/ and sdl/ build on their own folder's parent
    if theirs in SYSTEM_EXTRAS.get(mine, ()):
        return True
    return layer_of(theirs) > layer_of(mine) or (layer_of(theirs) == layer_of(mine) and mine in LAYERS[3])


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    src = root / "src"
    faults = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp"):
            continue
        source = file.relative_to(src).as_posix()
        for target in INCLUDE.findall(file.read_text(encoding="utf-8", errors="replace")):
            if "/" in target and not allowed(source, target):
                faults.append(f"src/{source}: includes {target}, which docs/architecture.md does not allow")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
