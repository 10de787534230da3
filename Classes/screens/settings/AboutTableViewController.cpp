/*
 * Shows three sections of read-only rows: the maker, the credits, and the version with a notice.
 * Just the middle section is driven by data, so a further credit needs no more than a new entry in
 * the list of credits().
 */
#include "screens/settings/AboutTableViewController.h"

#include "platform/DeviceInfo.h"
#include "screens/common/SettingsLook.h"

const QList<AboutTableViewController::Credit>& AboutTableViewController::credits() {
    // Built on the first call and kept until the program ends, so the returned reference and
    // references to its entries stay valid between calls.
    static const QList<Credit> list{
        {QStringLiteral("GNOME Project"), QStringLiteral("Adwaita icons (CC BY-SA 3.0 / LGPL 3)")},
        {QStringLiteral("The Qt Company"), QStringLiteral("Qt 5 and Qt WebEngine (LGPL 3)")},
        {QStringLiteral("The QXmpp developers"), QStringLiteral("QXmpp XMPP client library (LGPL 2.1)")},
        {QStringLiteral("Daniel Veillard"), QStringLiteral("libxml2 XML parser (MIT)")},
        {QStringLiteral("Unicode, Inc."), QStringLiteral("ICU dates and locales (Unicode licence)")},
        {QStringLiteral("Frank Osterfeld"), QStringLiteral("QtKeychain password storage (BSD)")},
        {QStringLiteral("Free Software Foundation"), QStringLiteral("GNU Libidn address preparation (LGPL)")},
        {QStringLiteral("URW++"), QStringLiteral("Nimbus Sans fonts (AGPL with font exception)")},
    };
    return list;
}

AboutTableViewController::AboutTableViewController(QObject* parent)
    : TableViewController(TableStyle::Grouped, parent) {
    setTitle(QStringLiteral("Credits"));
}

int AboutTableViewController::numberOfRowsInSection(int section) const {
    // Section 1 has a row for each credit, eight with the list above; the other two sections have
    // one row each.
    return section == 1 ? int(credits().size()) : 1;
}

TableCell AboutTableViewController::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    TableCell cell;
    cell.style = TableCell::Style::Subtitle;
    cell.selectionStyle = TableCell::SelectionStyle::None;
    switch (indexPath.section) {
    case 0:
        cell.text = QStringLiteral("The Velmo Remote Team");
        cell.detail = QStringLiteral("Creator");
        break;
    case 1: {
        // The row is clamped into the list because at() needs a valid index: with eight credits,
        // row -1 reads entry 0 and row 9 reads entry 7. The list must keep at least one entry,
        // since an empty one has no valid index to clamp to.
        const auto& credit = credits().at(qBound(0, indexPath.row, int(credits().size()) - 1));
        cell.text = credit.party;
        cell.detail = credit.what;
        break;
    }
    // Section 2, the last of the three, ends up here.
    default:
        cell.text = QStringLiteral("Velmo Remote %1").arg(DeviceInfo::current().bundleVersion());
        cell.detail = QStringLiteral("Watch and control your home through Velmo Online.");
        break;
    }
    return cell;
}

void AboutTableViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    setTitle(QStringLiteral("Credits"));
    SettingsLook::apply(this);
}
