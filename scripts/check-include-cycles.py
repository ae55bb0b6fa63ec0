#!/usr/bin/env python3
"""Fails when source files include each other in a circle, so every file can be read bottom up.

A unit is a header and the source file of the same name beside it (render/font.h with
render/font.cpp), together with its private header, if it has one, named X_internal.h: a unit
depends on every in-tree header its files include. The layering check
(check-layers.py) keeps the folders in order; this one keeps the files inside a folder in order,
where two units that reach each other through their includes have to be understood, changed and
tested together. Each circle found is printed as one line of units, with an include line that closes
it, and the script exits 1.

Some circles are known and accepted for now (ACCEPTED below, each with why): a circle passes when
all its units lie in one accepted group. A new unit joining a group, or two groups joining, fails.

Run from anywhere: scripts/check-include-cycles.py [ROOT]
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]corvana/([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".cpp")
PRIVATE_SUFFIX = "_internal"

# Circles known today. Remove a group (or units from it) once its circle is broken; never widen one
# to let a new circle pass.
ACCEPTED = [
    # The recordset object model: a connection opens recordsets, a recordset keeps its connection
    # and its fields reach back to it. Each object's header names the others only by declaration.
    {"data/recordset/connection", "data/recordset/field", "data/recordset/recordset"},
    {"data/recordset/recordset_table", "data/recordset/recordset_types"},
    {"data/sqlite/sqlite3_connection", "data/sqlite/sqlite3_recordset"},
    {"data/mysql/mysql5_connection", "data/mysql/mysql5_recordset"},
    {"data/mysql/mysql5_bridge", "data/mysql/mysql5_values"},
    # The window system's core: the loop owns windows, windows post to the loop.
    {"platform/application", "platform/compose", "platform/message_params", "platform/window"},
    {"platform/widgets/menu", "platform/widgets/menu_look"},
    # The drawing core reaches the utility component (colour translation in color.cpp, gradient
    # directions in primitives.h), whose interface is written in the drawing core's types.
    {"render/color", "render/desktop_settings", "render/masked_picture", "render/message_hook_object",
     "render/my_functions", "render/picture", "render/primitives", "render/surface"},
]


def unit_of(rel):
    """The unit a file under src/ belongs to: its path without the suffix or the private mark."""
    unit = os.path.splitext(rel)[0]
    return unit[: -len(PRIVATE_SUFFIX)] if unit.endswith(PRIVATE_SUFFIX) else unit


def read_graph(src):
    """Unit -> {included unit: "file:line" of the first include making that edge}."""
    graph = {}
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            unit = unit_of(rel)
            edges = graph.setdefault(unit, {})
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = unit_of(m.group(1))
                    if target != unit:
                        edges.setdefault(target, f"{rel}:{number}")
    return graph


def strongly_connected(graph):
    """Tarjan's components with more than one unit, iteratively (the tree is deep enough to matter)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for root in sorted(graph):
        if root in index:
            continue
        work = [(root, iter(sorted(graph.get(root, {}))))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in graph:
                    continue
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    src = os.path.join(root, "src")
    graph = read_graph(src)
    cycles = [c for c in strongly_connected(graph) if not any(set(c) <= group for group in ACCEPTED)]
    for component in sorted(cycles):
        members = set(component)
        closing = [graph[a][b] for a in component for b in sorted(graph[a]) if b in members]
        print(f"include cycle: {' <-> '.join(component)} (for one: {closing[0]})")
    if cycles:
        return 1
    print(f"no include cycles among {len(graph)} units but the {len(ACCEPTED)} accepted groups")
    return 0


if __name__ == "__main__":
    sys.exit(main())
