/*
 * Each call allocates a new vCard-backed book and keeps no pointer to it.
 */
#include "contacts/VCardAddressBookFactory.h"

#include "contacts/VCardAddressBook.h"

AddressBook* VCardAddressBookFactory::openAddressBook(const QString& filePath) {
    return new VCardAddressBook(filePath);
}
