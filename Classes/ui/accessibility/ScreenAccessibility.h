#pragma once

#include "ui/IndexPath.h"

class QAccessibleInterface;
class QObject;
class QString;

class TableView;

// How assistive tools (through Qt's accessibility, AT-SPI on Linux) see the kit's drawn widgets:
// table rows as list items, headers as headings, the navigation bar's title and buttons, the tab
// bar's tabs, alerts and action sheets as dialogs. install() registers the interfaces once; every
// table calls it, so any window with a screen in it is covered. Screens that draw texts of their own
// (the console panel, the status bar) register their interfaces themselves.
class ScreenAccessibility {
public:
    static void install();
    // How assistive tools see the objects of one more class (named as Qt names it, most derived
    // first): a screen's own drawn widget. Installs the kit's interfaces too; registering the same
    // class again replaces its maker.
    using InterfaceMaker = QAccessibleInterface* (*)(QObject* object);
    static void registerInterface(const QString& className, InterfaceMaker maker);
    // The accessible child index of a table's row (headers and rows in the order they are shown).
    static int childIndexOfRow(TableView* table, const IndexPath& indexPath);
};
