/*
 * Turns one entry of a recorder's listing into a table row and into the screen that row opens.
 * Both methods branch on the same Tivo::isFolder() test, so a row drawn as a folder also opens as
 * one.
 */
#include "screens/devices/recorder/TivoEntryRow.h"

#include "screens/common/ListViewController.h"
#include "screens/devices/recorder/TivoFolderViewController.h"
#include "screens/devices/recorder/TivoShowViewController.h"

TableCell TivoEntryRow::cell(const ShowRecord& entry) {
    const QString title = entry.value(QStringLiteral("title")).toString();
    if (Tivo::isFolder(entry)) {
        // A folder's second line is a phrase made from the number of shows counted among its
        // children; a recording shows its episode there.
        return ListViewController::subtitleRow(
            title, Tivo::countPhrase(Tivo::countShows(entry.value(QStringLiteral("children")).toList())),
            QStringLiteral("tivo_folder.png"));
    }
    return ListViewController::subtitleRow(title, entry.value(QStringLiteral("episode")).toString(),
                                           QStringLiteral("tivo_show.png"));
}

// Returns a new controller without a parent, for the caller to take over. The recorder is handed
// on to folder screens, which pass it to the folders inside them; the details screen needs just
// the record.
ViewController* TivoEntryRow::screen(const ShowRecord& entry, const std::shared_ptr<Tivo>& recorder) {
    if (Tivo::isFolder(entry)) {
        auto* folder = new TivoFolderViewController;
        folder->setFolder(entry);
        folder->setDevice(recorder);
        return folder;
    }
    auto* details = new TivoShowViewController;
    details->setShow(entry);
    return details;
}
