#!/usr/bin/env python3
"""Fails when a source folder includes a folder above it, so the arrows between layers stay down.

Reads the include lines of every file under src/ (in the tree they are <corvana/FOLDER/...>) and
compares the included folder with the rules below. Third-party headers are checked too: SDL only in
the SDL backend. Run from anywhere: scripts/check-layers.py [ROOT]
"""
import os
import re
import sys

# Each folder and the folders it may include (its own always allowed). Longest prefix wins.
ALLOWED = {
    "platform": {"platform"},
    "platform/widgets": {"platform"},
    "platform/headless": {"platform"},
    "platform/sdl": {"platform"},
    # util is a leaf beside the platform: every layer above may use its helpers.
    "util": {"platform"},
    "render": {"platform", "util"},
    "framework": {"render", "platform", "util"},
    "data": {"framework", "render", "platform", "util"},
    "net": {"framework", "render", "platform", "util"},
    "controls": {"framework", "render", "platform", "util", "data", "net"},
    "library": {"controls", "framework", "render", "platform", "util", "data", "net"},
    "": {"controls", "framework", "render", "platform", "util", "data", "net", "library"},
}
# What the lower layers of platform may not reach: the window system never knows its widgets or
# a backend; only the backends' own folders and the Application's backend selection do.
FORBIDDEN = {
    "platform": {"platform/widgets"},
}
EXCEPTIONS = {
    # The application picks its backend when it starts: the only place the core names them.
    ("platform/application.cpp", "platform/headless"),
    ("platform/application.cpp", "platform/sdl"),
}
THIRD_PARTY = [(re.compile(r"^SDL"), "platform/sdl")]

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def layer_of(rel):
    """The folder rule a file under src/ follows: the longest matching key of ALLOWED."""
    best = ""
    for key in ALLOWED:
        if key and (rel == key or rel.startswith(key + "/")) and len(key) > len(best):
            best = key
    return best


def included_layer(path):
    """The folder an in-tree include names: platform/sdl for corvana/platform/sdl/x.h."""
    parts = path.split("/")
    if len(parts) > 2 and parts[0] == "platform" and parts[1] in ("widgets", "headless", "sdl"):
        return "platform/" + parts[1]
    return parts[0] if len(parts) > 1 else ""


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    src = os.path.join(root, "src")
    faults = []
    for folder, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, src)
            layer = layer_of(os.path.dirname(rel))
            top = layer.split("/")[0]
            with open(full, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    inc = m.group(1)
                    where = f"src/{rel}:{number}"
                    if not inc.startswith("corvana/"):
                        if line.split("include", 1)[1].strip().startswith('"'):
                            faults.append(f"{where}: quoted include {inc}; use <corvana/...>")
                        for pattern, home in THIRD_PARTY:
                            if pattern.match(inc) and layer != home:
                                faults.append(f"{where}: {inc} belongs to src/{home} only")
                        continue
                    target = included_layer(inc[len("corvana/"):])
                    target_top = target.split("/")[0]
                    if (rel, target) in EXCEPTIONS:
                        continue
                    if target in FORBIDDEN.get(layer, set()):
                        faults.append(f"{where}: {layer} includes {target}")
                    elif target_top != top and target_top not in ALLOWED[layer] and target not in ALLOWED[layer]:
                        faults.append(f"{where}: {layer or 'src'} includes {target_top}, a layer above it")
                    elif target in ("platform/sdl", "platform/headless") and layer not in (target,) \
                            and top != "" and top != "library" and layer != "platform/" + target.split("/")[1]:
                        # A control or a renderer never knows which backend runs.
                        if top != "platform":
                            faults.append(f"{where}: {layer} includes the backend {target}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) point up or across the layers")
        return 1
    print("layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
