/*
 * Opens each book as a new VCardAddressBook on the given path.
 */
#include "modules/contacts/VCardAddressBookFactory.h"

#include "modules/contacts/VCardAddressBook.h"

AddressBook* VCardAddressBookFactory::openAddressBook(const QString& filePath) {
    return new VCardAddressBook(filePath);
}
