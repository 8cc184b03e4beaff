#!/usr/bin/env python3
"""Builds data/scenes/NAME.scene.json from its sources under tools/scenes/NAME/.

A scene's sources:
  scene.json            the scene's own keys ("name", settings); never "objects" or "templates"
  objects/  templates/  the root objects and the templates, one entry per file, in file-name order

An entry is either `NNN-Name.json` (one object, or a list of sibling objects) or `NNN-Name.py`, a
script whose `build()` returns one object or a list (long or repetitive structures are generated this
way; shared helpers live in tools/scenes/lib/). A folder named like an entry without its extension
(`NNN-Name/`) holds more children of that object, appended after the children the file itself lists,
by the same rules. Number the files in steps of 10 so that a new one fits between two.

  tools/build_scenes.py           rewrite every generated scene
  tools/build_scenes.py --check   exit 1 and name the scenes whose checked-in file is out of date
"""
import json
import pathlib
import runpy
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = ROOT / "tools" / "scenes"
OUTPUT = ROOT / "data" / "scenes"
INLINE_WIDTH = 112

sys.path.insert(0, str(SOURCES / "lib"))


def run_script(path):
    source = runpy.run_path(str(path), run_name=f"scene_source_{path.stem.replace('-', '_')}")
    return source["build"]()


def read_entry(path):
    value = run_script(path) if path.suffix == ".py" else json.loads(path.read_text())
    objects = value if isinstance(value, list) else [value]
    more = path.with_suffix("")
    if more.is_dir():
        if len(objects) != 1:
            sys.exit(f"{path}: a file with a folder of children must hold exactly one object")
        objects[0].setdefault("children", []).extend(read_folder(more))
    return objects


def read_folder(folder):
    entries = sorted(p for p in folder.iterdir() if p.suffix in (".json", ".py"))
    return [obj for entry in entries for obj in read_entry(entry)]


def build_scene(source):
    scene = json.loads((source / "scene.json").read_text())
    for key in ("objects", "templates"):
        if key in scene:
            sys.exit(f"{source}/scene.json: '{key}' come from the {key}/ folder")
        folder = source / key
        scene[key] = read_folder(folder) if folder.is_dir() else []
    return scene


def flat_json(value):
    if isinstance(value, dict):
        inner = ", ".join(json.dumps(k) + ": " + flat_json(v) for k, v in value.items())
        return "{ " + inner + " }" if inner else "{}"
    if isinstance(value, list):
        return "[" + ", ".join(flat_json(v) for v in value) + "]"
    return json.dumps(value, ensure_ascii=False)


def format_value(value, indent=0):
    """JSON as the scenes are written: short values on one line; a long object keeps its short keys
    together on lines of their own and breaks only its long lists and objects."""
    flat = flat_json(value)
    if len(flat) + indent <= INLINE_WIDTH or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        return "[\n" + ",\n".join(pad + format_value(v, indent + 2) for v in value) + "\n" + " " * indent + "]"
    lines, line = [], ""
    for key, item in value.items():
        part = json.dumps(key) + ": " + flat_json(item)
        if len(pad) + len(part) > INLINE_WIDTH:
            if line:
                lines.append(line)
                line = ""
            lines.append(json.dumps(key) + ": " + format_value(item, indent + 2))
        elif line and len(pad) + len(line) + 2 + len(part) > INLINE_WIDTH:
            lines.append(line)
            line = part
        else:
            line = line + ", " + part if line else part
    if line:
        lines.append(line)
    return "{\n" + ",\n".join(pad + l for l in lines) + "\n" + " " * indent + "}"


def main(argv):
    check = "--check" in argv
    stale = []
    for source in sorted(p for p in SOURCES.iterdir() if (p / "scene.json").is_file()):
        text = format_value(build_scene(source)) + "\n"
        target = OUTPUT / f"{source.name}.scene.json"
        if target.is_file() and target.read_text() == text:
            continue
        if check:
            stale.append(target.relative_to(ROOT))
        else:
            target.write_text(text)
            print(f"wrote {target.relative_to(ROOT)}")
    if stale:
        print("out of date (run tools/build_scenes.py): " + ", ".join(map(str, stale)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
