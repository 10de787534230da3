"""What the AT-SPI checks share: finding the application on the accessibility bus, walking its
tree, and the shown objects of a role."""
import sys
import time

import pyatspi


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(what, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        found = what()
        if found:
            return found
        time.sleep(0.25)
    return None


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name.lower().replace(" ", "-") == "velmo-remote":
            return app
    return None


def shown(node):
    try:
        states = node.getState()
        return states.contains(pyatspi.STATE_SHOWING) or not states.contains(pyatspi.STATE_INVISIBLE)
    except Exception:
        return False


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for index in range(node.childCount):
        yield from walk(node.getChildAtIndex(index), depth + 1)


def items(app, role):
    return [node for node in walk(app) if node.getRole() == role and shown(node)]


def names(app, role):
    return [node.name for node in items(app, role)]


def press(app, role, name):
    found = [node for node in items(app, role) if node.name == name]
    if not found:
        fail("nothing named %r to press among %r" % (name, names(app, role)))
    action = found[0].queryAction()
    index = [i for i in range(action.nActions) if action.getName(i) == "Press"]
    if not index:
        fail("%r has no Press action" % name)
    action.doAction(index[0])
