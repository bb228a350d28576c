#!/usr/bin/env python3
"""A screen reader's hands on the running program, through the desktop's accessibility bus (the
interface Orca and other assistive tools use): it finds the program by its process id, sets the
"Replace:" field with the EditableText interface, toggles "Case Sensitive", presses the menu item
"Apply Changes" and waits until the status bar's name tells that the files were renamed, by its
name-change event. Every wait is for an object or an event, with a generous bound.

    screen_reader_client.py PID REPLACEMENT

Exit status: 0 done; 77 the accessibility bus does not answer (the caller skips); else failed.
"""
import sys
import time

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
    import pyatspi
except Exception as error:  # pragma: no cover - the caller checked for pyatspi first
    print("no pyatspi: %s" % error)
    sys.exit(77)

BOUND = float(sys.argv[3]) if len(sys.argv) > 3 else 90.0  # seconds: a loaded machine under the sanitizers is slow


# The program, shown when a wait fails, so the failure says what there was instead.
SHOWN = [None]


def show(node, depth=0, lines=[0]):
    if depth > 25 or lines[0] > 600:
        return
    try:
        lines[0] += 1
        print("%s%s %r" % ("  " * depth, node.getRoleName(), node.name), flush=True)
        if node.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_MENU_BAR):
            return
        for child in node:
            show(child, depth + 1, lines)
    except Exception as error:
        print("%s(%s)" % ("  " * depth, error))


def say(text):
    print("screen reader: " + text, flush=True)


def until(what, find, bound=BOUND):
    """Runs the bus's events until find() answers something, and answers it."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + bound
    while True:
        found = find()
        if found:
            return found
        if time.monotonic() > deadline:
            if SHOWN[0] is not None:
                show(SHOWN[0])
            raise SystemExit("screen reader: no %s after %ds" % (what, bound))
        # Waits for the next message of the bus (or a short while without one).
        if not context.iteration(False):
            GLib.usleep(20000)


def the_program(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def descendant(root, role, name=None):
    def matches(node):
        try:
            return node.getRole() == role and (name is None or node.name == name) and \
                not node.getState().contains(pyatspi.STATE_DEFUNCT)
        except Exception:
            return False

    try:
        return pyatspi.findDescendant(root, matches, True)
    except Exception:
        return None


def do_action(node, wanted):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for i, name in enumerate(names):
        if name.lower() in wanted:
            say("%s: %s" % (node.name, name))
            return action.doAction(i)
    raise SystemExit("screen reader: %s offers %s, none of %s" % (node.name, names, wanted))


def main():
    pid = int(sys.argv[1])
    replacement = sys.argv[2]
    try:
        pyatspi.Registry.getDesktop(0)
    except Exception as error:
        print("the accessibility bus does not answer: %s" % error)
        sys.exit(77)

    program = until("program on the bus", lambda: the_program(pid))
    say("found %s" % program.name)
    SHOWN[0] = program

    replace = until("Replace: field",
                    lambda: descendant(program, pyatspi.ROLE_TEXT, "Replace:"))
    replace.queryEditableText().setTextContents(replacement)
    text = replace.queryText()
    until("text shown", lambda: text.getText(0, -1) == replacement)
    say("Replace: reads %s" % text.getText(0, -1))

    case = until("Case Sensitive box",
                 lambda: descendant(program, pyatspi.ROLE_CHECK_BOX, "Case Sensitive"))
    do_action(case, ("toggle", "press", "click"))
    until("Case Sensitive checked", lambda: case.getState().contains(pyatspi.STATE_CHECKED))
    say("Case Sensitive is checked")

    # The end of the batch is told by the status bar's name; the event is heard, not polled.
    status = until("status bar", lambda: descendant(program, pyatspi.ROLE_STATUS_BAR))
    say("the status bar reads %s" % status.name)
    heard = []

    def on_name(event):
        try:
            if event.source.getRole() == pyatspi.ROLE_STATUS_BAR:
                heard.append(event.source.name)
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")

    apply_item = until("Apply Changes item",
                       lambda: descendant(program, pyatspi.ROLE_MENU_ITEM, "Apply Changes"))
    do_action(apply_item, ("press", "click", "activate"))
    until("announcement of the renamed files",
          lambda: "Files successfully renamed!" in heard or None)
    say("heard: %s" % " | ".join(heard))
    pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")
    return 0


if __name__ == "__main__":
    sys.exit(main())
