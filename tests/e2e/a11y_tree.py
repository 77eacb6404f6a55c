#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads a running program's accessibility tree over AT-SPI, as a screen reader
# does, and prints it, one object a line, indented by depth:
#   role | name | showing or hidden | width x height
# followed, for an object tied to a label, by " | labelled by NAME" or
# " | label for NAME".
# Used by accessibility_test.sh; waits up to DEADLINE seconds for the program
# (by process id) to appear on the bus with a window named WINDOW.
# usage: a11y_tree.py PID WINDOW DEADLINE
import sys
import time

import pyatspi


RELATIONS = {pyatspi.RELATION_LABELLED_BY: "labelled by", pyatspi.RELATION_LABEL_FOR: "label for"}


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def has_window(app, name):
    return any(app.getChildAtIndex(i) is not None and app.getChildAtIndex(i).name == name
               for i in range(app.childCount))


def describe(node, depth, lines):
    showing = node.getState().contains(pyatspi.STATE_SHOWING)
    try:
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        size = f"{extents.width}x{extents.height}"
    except NotImplementedError:
        size = "-"
    fields = [node.getRoleName(), node.name, "showing" if showing else "hidden", size]
    for relation in node.getRelationSet():
        kind = RELATIONS.get(relation.getRelationType())
        if kind:
            fields += [f"{kind} {relation.getTarget(i).name}" for i in range(relation.getNTargets())]
    lines.append("  " * depth + " | ".join(fields))
    # A tree is never this deep; a loop in it would be.
    if depth > 40:
        lines.append("TOO DEEP")
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        # A reader follows the parent link back up as well: it must lead
        # where the walk came from.
        parent = child.parent
        if parent is None or parent.name != node.name or parent.getRole() != node.getRole():
            lines.append("  " * (depth + 1) + f"PARENT MISMATCH: {child.getRoleName()} {child.name!r} "
                         f"names {parent.getRoleName() if parent else None} "
                         f"{parent.name if parent else None!r} as its parent")
        if child.getIndexInParent() != i:
            lines.append("  " * (depth + 1) + f"INDEX MISMATCH: {child.name!r} is child {i}, "
                         f"says {child.getIndexInParent()}")
        describe(child, depth + 1, lines)


def main():
    pid, window, deadline = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
    end = time.monotonic() + deadline
    app = None
    while time.monotonic() < end:
        app = application(pid)
        if app is not None and has_window(app, window):
            break
        time.sleep(0.2)
    else:
        print(f"no application of process {pid} with a window named {window!r} on the accessibility bus",
              file=sys.stderr)
        return 1
    lines = []
    describe(app, 0, lines)
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
