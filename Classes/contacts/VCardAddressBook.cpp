#include "contacts/VCardAddressBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <KContacts/Addressee>
#include <KContacts/PhoneNumber>
#include <KContacts/VCardConverter>

#include "platform/CacheFile.h"

Q_LOGGING_CATEGORY(lcAddressBook, "velmo.platform")

namespace {
// A vCard file is a few kilobytes per person; anything far beyond is not our book.
constexpr qint64 maximumFileSize = 16 * 1024 * 1024;

KContacts::Addressee::List readFile(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcAddressBook) << "address book not read:" << path << file.errorString();
        return {};
    }
    if (file.size() > maximumFileSize) {
        qCWarning(lcAddressBook) << "address book too large:" << path;
        return {};
    }
    return KContacts::VCardConverter().parseVCards(file.readAll());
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
    const KContacts::Addressee::List entries = readFile(m_filePath);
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
    KContacts::Addressee::List entries = readFile(m_filePath);
    KContacts::Addressee entry;
    entry.setNameFromString(person.name);
    entry.setFormattedName(person.name);
    for (const PhoneNumber& number : person.phoneNumbers) {
        if (number.number.isEmpty())
            continue;
        KContacts::PhoneNumber stored(number.number, typeForLabel(number.label));
        entry.insertPhoneNumber(stored);
    }
    entries.append(entry);

    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QString error;
    if (!CacheFile::saveAtomically(m_filePath, KContacts::VCardConverter().createVCards(entries), &error)) {
        qCWarning(lcAddressBook) << "address book not written:" << m_filePath << error;
        return false;
    }
    return true;
}
