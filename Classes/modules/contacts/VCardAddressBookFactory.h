#pragma once

#include <QObject>

#include "platform/AddressBookFactory.h"

// The address book module: opens VCardAddressBook files.
class VCardAddressBookFactory : public QObject, public AddressBookFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AddressBookFactory_iid)
    Q_INTERFACES(AddressBookFactory)
public:
    AddressBook* openAddressBook(const QString& filePath) override;
};
