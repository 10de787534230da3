#pragma once

#include "screens/IndexPath.h"

class TableView;

// How assistive tools (through Qt's accessibility, AT-SPI on Linux) see the kit's drawn widgets:
// table rows as list items, headers as headings, the navigation bar's title and buttons, the tab
// bar's tabs, the console panel and the status bar as texts, alerts and action sheets as dialogs.
// install() registers the interfaces once; every table, console panel and status bar calls it, so
// any window with a screen in it is covered.
class ScreenAccessibility {
public:
    static void install();
    // The accessible child index of a table's row (headers and rows in the order they are shown).
    static int childIndexOfRow(TableView* table, const IndexPath& indexPath);
};
