/*
 * Lists the entries of one folder from the record held in m_folder. The list section calls back
 * into children() for its entries and into TivoEntryRow for cells and next screens, so a folder
 * within a folder opens another screen of this kind with the same recorder.
 */
#include "screens/devices/recorder/TivoFolderViewController.h"

#include "screens/devices/recorder/TivoEntryRow.h"

TivoFolderViewController::TivoFolderViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    // The lambdas read m_folder and m_device when they are called, which is why the section can be
    // set up before setFolder() and setDevice() have run.
    addSection(listSection(
        {}, [this] { return children(); }, &TivoEntryRow::cell,
        [this](const ShowRecord& entry) { return TivoEntryRow::screen(entry, m_device); }));
}

void TivoFolderViewController::setFolder(const ShowRecord& folder) {
    m_folder = folder;
    setListTitle(folder.value(QStringLiteral("title")).toString());
}

// Unpacks the generic list into show records in its original order. A folder without "children"
// gives an empty list.
ShowList TivoFolderViewController::children() const {
    ShowList entries;
    const QVariantList list = m_folder.value(QStringLiteral("children")).toList();
    for (const QVariant& entry : list)
        entries.append(entry.toMap());
    return entries;
}
