#pragma once

#include <QString>

#include "platform/AddressBook.h"

// An address book kept as one vCard file, read and written with KDE's KContacts. Adding a person
// appends the new card to the file's bytes, so every other card stays byte for byte (versions,
// properties KContacts does not know), and a file KContacts could not read whole is never written;
// the file is replaced atomically, and a temporary left by a writer killed mid-way is removed when
// the book is opened next.
class VCardAddressBook : public AddressBook {
public:
    explicit VCardAddressBook(const QString& filePath);

    QString filePath() const { return m_filePath; }

    QList<Person> people() const override;
    bool addPerson(const Person& person) override;

private:
    QString m_filePath;
};
