"""A screen reader's walk through the Snapshots, Triggers and Favorites tabs over AT-SPI: the tabs
are page tabs named with their titles, pressing one shows its screen, the rows are list items
named with their texts and described by their detail lines, section headers are headings."""
import pyatspi

from atspi_tree import application, fail, items, names, press, shown, wait_for, walk


def main():
    app = wait_for(application)
    if app is None:
        fail("velmo-remote never appeared on the accessibility bus")

    tabs = wait_for(lambda: "Favorites" in names(app, pyatspi.ROLE_PAGE_TAB) and names(app, pyatspi.ROLE_PAGE_TAB))
    if tabs != ["Console", "Devices", "Snapshots", "Triggers", "Favorites"]:
        fail("tabs are %r" % tabs)
    print("tabs: %r" % tabs)

    press(app, pyatspi.ROLE_PAGE_TAB, "Snapshots")
    options = wait_for(lambda: "All Snapshots" in names(app, pyatspi.ROLE_LIST_ITEM) and
                       items(app, pyatspi.ROLE_LIST_ITEM))
    if not options:
        fail("the Snapshots tab shows no options; list items: %r" % names(app, pyatspi.ROLE_LIST_ITEM))
    described = dict((node.name, node.description) for node in options)
    expected = {"All Snapshots": "0 snapshots", "By Category": "0 categories", "By Site": "0 sites"}
    for name, description in expected.items():
        if described.get(name) != description:
            fail("option %r reads %r, not %r" % (name, described.get(name), description))
    print("snapshot options: %r" % described)

    press(app, pyatspi.ROLE_LIST_ITEM, "By Category")
    if not wait_for(lambda: "Snapshots" in names(app, pyatspi.ROLE_PUSH_BUTTON)):
        fail("no back button named Snapshots after opening the categories: %r" %
             names(app, pyatspi.ROLE_PUSH_BUTTON))

    press(app, pyatspi.ROLE_PAGE_TAB, "Triggers")
    if not wait_for(lambda: any(node.name == "All Triggers" for node in walk(app) if shown(node))):
        fail("the Triggers tab does not read as All Triggers")

    press(app, pyatspi.ROLE_PAGE_TAB, "Favorites")
    headings = wait_for(lambda: "Triggers" in names(app, pyatspi.ROLE_HEADING) and names(app, pyatspi.ROLE_HEADING))
    for heading in ("Devices", "Snapshots", "Triggers"):
        if not headings or heading not in headings:
            fail("the Favorites tab has no heading %r in %r" % (heading, headings))
    print("favorite headings: %r" % headings)
    print("PASS")


main()
