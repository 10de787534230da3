#include "ui/accessibility/ScreenAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>

#include "ui/ActionSheetView.h"
#include "ui/AlertView.h"
#include "ui/NavigationBar.h"
#include "ui/TabBarController.h"
#include "ui/TableContentView.h"
#include "ui/TableView.h"
#include "ui/accessibility/NavigationBarAccessible.h"
#include "ui/accessibility/TabBarAccessible.h"
#include "ui/accessibility/TableAccessible.h"

namespace {
QHash<QString, ScreenAccessibility::InterfaceMaker>& registeredMakers() {
    static QHash<QString, ScreenAccessibility::InterfaceMaker> makers;
    return makers;
}

// Qt asks with each class name of the object, most derived first.
QAccessibleInterface* screenInterfaces(const QString& key, QObject* object) {
    // Qt's scroll area interface lists the viewport and the scroll bars shown now, and answers a
    // child index past that list by reading beyond it: a client that counted the children while
    // the scroll bar showed and asks after it hid (the screen went behind another one) crashes
    // the app. The plain widget interface lists every child widget, shown or not, and answers an
    // index out of range with nothing.
    if (key == QLatin1String("TableView"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Client);
    if (key == QLatin1String("TableContentView"))
        return new TableAccessible(static_cast<TableContentView*>(object));
    if (key == QLatin1String("NavigationBar"))
        return new NavigationBarAccessible(static_cast<NavigationBar*>(object));
    if (key == QLatin1String("TabBarController"))
        return new TabBarAccessible(static_cast<TabBarController*>(object));
    // Alerts and sheets are dialogs named with their titles; their texts are labels and their
    // buttons push buttons already.
    if (key == QLatin1String("AlertView"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog,
                                     static_cast<AlertView*>(object)->title());
    if (key == QLatin1String("ActionSheetView"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog,
                                     static_cast<ActionSheetView*>(object)->sheet().title);
    if (const auto maker = registeredMakers().value(key))
        return maker(object);
    return nullptr;
}
} // namespace

void ScreenAccessibility::install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(screenInterfaces);
}

void ScreenAccessibility::registerInterface(const QString& className, InterfaceMaker maker) {
    registeredMakers().insert(className, maker);
    install();
}

int ScreenAccessibility::childIndexOfRow(TableView* table, const IndexPath& indexPath) {
    const int row = table->flatIndex(indexPath);
    if (row < 0)
        return -1;
    int headers = 0;
    for (const auto& header : table->headers()) {
        if (header.section <= indexPath.section)
            ++headers;
    }
    return headers + row;
}
