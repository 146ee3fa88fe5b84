"""Prints what a screen reader sees of one program on the test desktop, as JSON.

    accessibility_tree.py PID [WINDOW...]

Only the top-level windows named WINDOW, and alerts, when any are named. Run with the desktop's environment (Desktop.run): it reads the accessibility bus of that
session over AT-SPI. Prints one object per accessible of the program's windows, depth first:
{"window", "role", "name", "text", "rect" ([x, y, width, height] on the screen), "showing",
"focused", "checked", "labelled_by" (the names of the labels that name a control),
"description" (a control's; GTK gives its tool tip where it has no other), "depth"}.
"window" is the name of the top-level window it is in.
"""

import json
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)


# Only controls are asked for their labels: one more call for each of the many panels and
# labels of a table would slow every reading down.
CONTROLS = {"check box", "combo box", "push button", "radio button", "spin button", "text", "toggle button"}


def description_of(node, role):
    if role not in CONTROLS:
        return None
    try:
        return node.get_description() or ""
    except gi.repository.GLib.Error:
        return None  # gone while it was read


def labels_of(node, role):
    names = []
    if role not in CONTROLS:
        return names
    try:
        for relation in node.get_relation_set():
            if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
                names += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    except gi.repository.GLib.Error:
        pass  # gone while it was read
    return names


def describe(node, window, depth, out):
    try:
        role = node.get_role_name()
        name = node.get_name() or ""
        states = node.get_state_set()
    except gi.repository.GLib.Error:
        return  # gone while it was read
    entry = {"window": window, "role": role, "name": name, "depth": depth,
             "showing": states.contains(Atspi.StateType.SHOWING),
             "focused": states.contains(Atspi.StateType.FOCUSED),
             "checked": states.contains(Atspi.StateType.CHECKED), "labelled_by": labels_of(node, role),
             "description": description_of(node, role),
             "text": None, "rect": None}
    component = node.get_component_iface()
    if component is not None:
        r = component.get_extents(Atspi.CoordType.SCREEN)
        entry["rect"] = [r.x, r.y, r.width, r.height]
    text = node.get_text_iface()
    if text is not None:
        entry["text"] = text.get_text(0, -1)
    out.append(entry)
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            describe(child, window, depth + 1, out)


def windows_of(pid):
    """The accessible windows of the program with process id `pid`."""
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is None or app.get_process_id() != pid:
            continue
        for w in range(app.get_child_count()):
            window = app.get_child_at_index(w)
            if window is not None:
                yield window


def main():
    pid = int(sys.argv[1])
    wanted = set(sys.argv[2:])
    out = []
    for window in windows_of(pid):
        name = window.get_name() or ""
        # Reading a file chooser's cells trips GTK's own accessibility code (it logs
        # criticals), so only what a test asks for is read.
        if not wanted or name in wanted or window.get_role_name() == "alert":
            describe(window, name, 0, out)
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
