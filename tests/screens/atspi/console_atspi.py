"""A screen reader's walk through the console over AT-SPI: the rows are list items named with
their texts, and pressing "Preferences & Settings" opens the settings screen."""
import pyatspi

from atspi_tree import application, fail, items, names, shown, wait_for, walk


def main():
    app = wait_for(application)
    if app is None:
        fail("velmo-remote never appeared on the accessibility bus")

    rows = wait_for(lambda: "Preferences & Settings" in names(app, pyatspi.ROLE_LIST_ITEM) and
                    names(app, pyatspi.ROLE_LIST_ITEM))
    if not rows:
        fail("no console rows; list items: %r" % names(app, pyatspi.ROLE_LIST_ITEM))
    print("console rows: %r" % rows)
    for expected in ("Connected Sites", "None", "Velmo Online", "Preferences & Settings"):
        if expected not in rows:
            fail("missing row %r in %r" % (expected, rows))
    if not any(row.startswith("Unable to connect") for row in rows):
        fail("no status row in %r" % rows)
    none_row = [node for node in items(app, pyatspi.ROLE_LIST_ITEM) if node.name == "None"][0]
    if none_row.description != "No sites connected.":
        fail("the None row describes itself as %r" % none_row.description)

    status_bar = [node.name for node in walk(app) if shown(node) and node.name.startswith("Velmo, ")]
    if not status_bar:
        fail("the status bar does not read as its service and time")
    print("status bar: %r" % status_bar)

    settings = [node for node in items(app, pyatspi.ROLE_LIST_ITEM) if node.name == "Preferences & Settings"][0]
    action = settings.queryAction()
    press = [i for i in range(action.nActions) if action.getName(i) == "Press"]
    if not press:
        fail("the settings row has no Press action: %r" % [action.getName(i) for i in range(action.nActions)])
    action.doAction(press[0])

    opened = wait_for(lambda: "Display Settings" in names(app, pyatspi.ROLE_LIST_ITEM))
    if not opened:
        fail("pressing the row did not open the settings; rows now %r" % names(app, pyatspi.ROLE_LIST_ITEM))
    buttons = names(app, pyatspi.ROLE_PUSH_BUTTON)
    if "Velmo Remote" not in buttons:
        fail("no back button named Velmo Remote in %r" % buttons)
    back = [node for node in items(app, pyatspi.ROLE_PUSH_BUTTON) if node.name == "Velmo Remote"][0]
    if not back.getState().contains(pyatspi.STATE_FOCUSABLE):
        fail("the back button cannot take the keyboard")
    print("settings rows: %r" % names(app, pyatspi.ROLE_LIST_ITEM))
    print("PASS")


main()
