#include "modules/contacts/VCardAddressBook.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <KContacts/Addressee>
#include <KContacts/PhoneNumber>
#include <KContacts/VCardConverter>

#include "platform/CacheFile.h"
#include "platform/PlatformLog.h"

namespace {
// Whether `bytes` hold whole vCards and nothing else: outside a card only blank lines, every card
// ended. `cards` counts the outermost ones (a version 2.1 card may hold another).
bool holdsWholeCards(const QByteArray& bytes, int* cards) {
    int depth = 0;
    *cards = 0;
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray& rawLine : lines) {
        const QByteArray line = rawLine.trimmed().toUpper();
        if (line == "BEGIN:VCARD") {
            if (depth++ == 0)
                ++*cards;
        } else if (depth > 0 && line == "END:VCARD") {
            --depth;
        } else if (depth == 0 && !line.isEmpty()) {
            return false;
        }
    }
    return depth == 0;
}

// What a book's file holds.
struct Book {
    QByteArray bytes;                   // the file as it is
    KContacts::Addressee::List entries; // what KContacts could read of it
    QString damage;                     // empty when adding to the file loses nothing
};

// The book at `path`: nobody and writable when there is no file yet. A file that is there but
// could not be read whole, or that holds more than KContacts read (it skips what it cannot parse:
// text that is no card, a card cut short), is damaged: a card added after a card cut short would
// become part of it.
Book readBook(const QString& path) {
    QByteArray bytes;
    QString error;
    switch (CacheFile::readFollowingLink(path, AddressBook::maximumFileSize, &bytes, &error)) {
    case CacheFile::ReadOutcome::Missing:
        return {};
    case CacheFile::ReadOutcome::Refused:
        qCWarning(lcPlatform) << "address book not read:" << path << error;
        return {{}, {}, error};
    case CacheFile::ReadOutcome::Read:
        break;
    }
    Book book{bytes, KContacts::VCardConverter().parseVCards(bytes), QString()};
    int cards = 0;
    if (!holdsWholeCards(bytes, &cards))
        book.damage = QStringLiteral("not a vCard file, or a card is cut short");
    else if (book.entries.size() != cards)
        book.damage = QStringLiteral("%1 of its %2 cards could be read").arg(book.entries.size()).arg(cards);
    return book;
}

// A new number is a mobile one unless its label says home or work.
KContacts::PhoneNumber::Type typeForLabel(const QString& label) {
    if (label.compare(QLatin1String("home"), Qt::CaseInsensitive) == 0)
        return KContacts::PhoneNumber::Home;
    if (label.compare(QLatin1String("work"), Qt::CaseInsensitive) == 0)
        return KContacts::PhoneNumber::Work;
    return KContacts::PhoneNumber::Cell;
}
} // namespace

VCardAddressBook::VCardAddressBook(const QString& filePath)
    : m_filePath(filePath) {
    // A writer killed before it committed leaves the book as it was, and on a file system without
    // unnamed temporary files also its temporary beside it.
    const QFileInfo file(m_filePath);
    CacheFile::removeStaleTemporaries(file.absolutePath(), QRegularExpression::escape(file.fileName()));
}

QList<AddressBook::Person> VCardAddressBook::people() const {
    QList<Person> people;
    const KContacts::Addressee::List entries = readBook(m_filePath).entries;
    for (const KContacts::Addressee& entry : entries) {
        Person person;
        person.identifier = entry.uid();
        person.name = entry.realName();
        const KContacts::PhoneNumber::List numbers = entry.phoneNumbers();
        for (const KContacts::PhoneNumber& number : numbers)
            person.phoneNumbers.append({number.typeLabel(), number.number()});
        people.append(person);
    }
    return people;
}

bool VCardAddressBook::addPerson(const Person& person) {
    // A book that is there but could not be read whole is left exactly as it is.
    Book book = readBook(m_filePath);
    if (!book.damage.isEmpty()) {
        qCWarning(lcPlatform) << "address book not written:" << m_filePath << book.damage;
        return false;
    }
    KContacts::Addressee entry;
    entry.setNameFromString(person.name);
    entry.setFormattedName(person.name);
    for (const PhoneNumber& number : person.phoneNumbers) {
        if (number.number.isEmpty())
            continue;
        KContacts::PhoneNumber stored(number.number, typeForLabel(number.label));
        entry.insertPhoneNumber(stored);
    }

    // The new card goes after the others, which stay byte for byte: KContacts writes back only
    // what it knows (it drops KIND, GENDER, CALURI, FBURL, renames X- properties and writes 4.0
    // cards as 3.0).
    QByteArray bytes = book.bytes;
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += "\r\n";
    bytes += KContacts::VCardConverter().createVCard(entry);

    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QString error;
    if (!CacheFile::saveAtomically(m_filePath, bytes, &error)) {
        qCWarning(lcPlatform) << "address book not written:" << m_filePath << error;
        return false;
    }
    return true;
}
