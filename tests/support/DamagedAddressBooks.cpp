/*
 * Pairs each kind of damage with a function that produces it at a path the caller chooses.
 * Building the list writes no files; the damage is done when a case's function is called.
 */
#include "support/DamagedAddressBooks.h"

#include <QDir>
#include <QFile>

#include "platform/AddressBook.h"

namespace DamagedAddressBooks {
namespace {
// One complete card, which the cases below use whole, cut in half or followed by other bytes.
const QByteArray card = "BEGIN:VCARD\r\n"
                        "VERSION:3.0\r\n"
                        "UID:5e1b7c3a-0002\r\n"
                        "FN:Front Desk\r\n"
                        "N:Desk;Front;;;\r\n"
                        "TEL;TYPE=WORK:+1 (555) 123-4567\r\n"
                        "END:VCARD\r\n";

// The bytes are captured by copy because the function runs after cases() has returned.
std::function<bool(const QString&)> file(const QByteArray& bytes) {
    return [bytes](const QString& path) {
        QFile book(path);
        return book.open(QIODevice::WriteOnly) && book.write(bytes) == bytes.size();
    };
}
} // namespace

QList<Case> cases() {
    // The note alone is as long as the size limit, so the file exceeds it although its cards are
    // complete.
    QByteArray oversized = card + "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Long Note\r\nNOTE:";
    oversized += QByteArray(int(AddressBook::maximumFileSize), 'x') + "\r\nEND:VCARD\r\n";
    return {
        {"larger than the size limit", file(oversized)},
        {"a folder in its place", [](const QString& path) { return QDir().mkdir(path); }},
        // Opening it fails with "too many levels of symbolic links", whoever opens it.
        {"a link to itself", [](const QString& path) { return QFile::link(path, path); }, true},
        {"not a vCard file", file("name,phone\r\nFront Desk,+1 (555) 123-4567\r\n")},
        {"one card cut short", file(card.left(card.size() / 2))},
        {"a whole card and one cut short", file(card + card.left(card.size() / 2))},
        {"text after the last card", file(card + QByteArrayLiteral("\r\n\x00\xff\xfe garbage\r\n"))},
        {"binary garbage", file(QByteArrayLiteral("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR"))},
    };
}
} // namespace DamagedAddressBooks
