"""Reads the Corvada client's windows over AT-SPI as a screen reader does.

Waits for the client on the accessibility bus, closes the About window through its
"click to continue" line's press action, dumps the main window's tree and checks that every
focusable object has a name and that the names listed below are there, then has a message box
shown and checks it is read. Exit status 0 when all is well, 1 otherwise.
"""
import sys
import time

import pyatspi

TIMEOUT = 20  # seconds for each wait

# (role, name) pairs the main window must show a screen reader.
EXPECTED = [
    ("page tab", "Create/Join"),
    ("page tab", "Forums"),
    ("page tab", "Notes"),
    ("text", "Forum ID:"),
    ("text", "Deposit joining fee. Enter Quib Code:"),
    ("text", "Enter forum credentials (editor or viewer)"),
    ("spin button", "Minimum joining fee in rupees"),
    ("spin button", "Show user IDs after this many members"),
    ("push button", "One final step to join a forum"),
    ("push button", "Search"),
    ("list", "Forums"),
    ("list", "Drafts"),
    ("list", "Tags"),
    ("link", "Purchase Quibs* here"),
]


def wait_for(what, find):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    sys.exit(f"FAILED: {what} did not appear within {TIMEOUT} s")


def client():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name.lower() == "corvada":
            return app
    return None


def window(app, name):
    for w in app:
        if w is not None and w.name == name and w.getState().contains(pyatspi.STATE_SHOWING):
            return w
    return None


def walk(acc, depth=0):
    yield acc, depth
    for child in acc:
        if child is not None:
            yield from walk(child, depth + 1)


def press(acc):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == "press":
            action.doAction(i)
            return
    sys.exit(f"FAILED: {acc.name!r} has no press action")


def main():
    app = wait_for("the client on the accessibility bus", client)
    about = wait_for("the About window", lambda: window(app, "About Corvada"))
    go_on = [a for a, _ in walk(about) if a.name == "click to continue"]
    if not go_on:
        sys.exit("FAILED: the About window has no \"click to continue\"")
    press(go_on[0])
    main_window = wait_for("the main window", lambda: window(app, "Corvada"))

    failures = []
    seen = set()
    for acc, depth in walk(main_window):
        role, name = acc.getRoleName(), acc.name
        states = acc.getState()
        print(f"{'  ' * depth}[{role}] {name!r}" + (f" ({acc.description!r})" if acc.description else ""))
        seen.add((role, name))
        if states.contains(pyatspi.STATE_FOCUSABLE) and not name.strip():
            parent = acc.parent
            failures.append(f"focusable {role} without a name, in [{parent.getRoleName()}] {parent.name!r}")
    failures += [f"no {role} named {name!r}" for role, name in EXPECTED if (role, name) not in seen]
    failures += check_message_box(app, main_window)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


def check_message_box(app, main_window):
    """Joins with nothing filled in: the message box says why, and is read as an alert."""
    join = [a for a, _ in walk(main_window)
            if a.getRoleName() == "push button" and a.name == "One final step to join a forum"]
    if not join:
        return ["no join button to press"]
    press(join[0])

    def alert():
        for w in app:
            if w is not None and w.getRoleName() == "alert" and w.getState().contains(pyatspi.STATE_SHOWING):
                return w
        return None

    box = wait_for("the message box", alert)
    print(f"[alert] {box.name!r} ({box.description!r})")
    failures = []
    if box.name != "Corvada" or box.description != "Forum ID cannot be empty":
        failures.append(f"the message box reads {box.name!r}: {box.description!r}")
    ok = [a for a, _ in walk(box) if a.getRoleName() == "push button" and a.name == "OK"]
    if ok:
        press(ok[0])
    return failures


if __name__ == "__main__":
    sys.exit(main())
