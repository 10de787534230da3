#pragma once

#include <QString>

#include "platform/AddressBook.h"

// An address book kept as one vCard file, read and written with KDE's KContacts. Adding a person
// rewrites the whole file from what KContacts read, so entries and fields the application does not
// show survive, and a file KContacts could not read whole is never rewritten; the file is replaced
// atomically, and a temporary left by a writer killed mid-way is removed when the book is opened next.
class VCardAddressBook : public AddressBook {
public:
    explicit VCardAddressBook(const QString& filePath);

    QString filePath() const { return m_filePath; }

    QList<Person> people() const override;
    bool addPerson(const Person& person) override;

private:
    QString m_filePath;
};
