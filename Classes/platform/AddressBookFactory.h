#pragma once

#include <QtPlugin>

class AddressBook;
class QString;

// What the address book module (Classes/modules/contacts, loaded with the first use of the address book by
// ModuleLoader) offers: the book kept in a vCard file, read and written with KDE's KContacts, so
// that a launch does not load KContacts and the KDE libraries behind it.
class AddressBookFactory {
public:
    virtual ~AddressBookFactory() = default;
    // The book in the vCard file at `filePath` (which need not exist yet); the caller owns it.
    virtual AddressBook* openAddressBook(const QString& filePath) = 0;
};

#define AddressBookFactory_iid "online.velmo.Remote.AddressBookFactory/1"
Q_DECLARE_INTERFACE(AddressBookFactory, AddressBookFactory_iid)
