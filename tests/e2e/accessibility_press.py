"""Presses a button of one program on the test desktop the way assistive technology does:
through the button's own action over AT-SPI, wherever the button is on the screen.

    accessibility_press.py PID NAME

The showing push button called NAME in the program's alerts is pressed. Run with the
desktop's environment (Desktop.run). Exits 0 once pressed, 1 when there is no such button
(or it would not be pressed).
"""

import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
from accessibility_tree import windows_of  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)


def buttons(node, name):
    try:
        role = node.get_role_name()
        showing = node.get_state_set().contains(Atspi.StateType.SHOWING)
        if role == "push button" and showing and node.get_name() == name:
            yield node
        for index in range(node.get_child_count()):
            child = node.get_child_at_index(index)
            if child is not None:
                yield from buttons(child, name)
    except GLib.Error:
        return  # gone while it was read


def main():
    pid, name = int(sys.argv[1]), sys.argv[2]
    for window in windows_of(pid):
        if window.get_role_name() != "alert":
            continue
        for button in buttons(window, name):
            action = button.get_action_iface()
            if action is not None and action.get_n_actions() > 0 and action.do_action(0):
                return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
