#include "platform/AddressBook.h"

#include "platform/AddressBookFactory.h"
#include "platform/ModuleLoader.h"
#include "platform/SettingsStore.h"

namespace {
// The book when the address book module cannot be loaded: nobody in it, nothing written.
class AddressBookWithoutModule : public AddressBook {
public:
    QList<Person> people() const override { return {}; }
    bool addPerson(const Person&) override { return false; }
};
} // namespace

std::unique_ptr<AddressBook> AddressBook::open() {
    return open(defaultFilePath());
}

std::unique_ptr<AddressBook> AddressBook::open(const QString& filePath) {
    if (auto* factory = ModuleLoader::load<AddressBookFactory>(QStringLiteral("velmo-contacts")))
        return std::unique_ptr<AddressBook>(factory->openAddressBook(filePath));
    return std::make_unique<AddressBookWithoutModule>();
}

QString AddressBook::defaultFilePath() {
    return SettingsStore::storageDirectory() + QStringLiteral("/contacts.vcf");
}

std::optional<AddressBook::Person> AddressBook::personMatchingNumber(const QList<Person>& people,
                                                                     const QString& number) {
    // Every text contains the empty one, so without this check the first person with a stored
    // number would match.
    if (number.isEmpty())
        return std::nullopt;
    for (const Person& person : people) {
        for (const PhoneNumber& stored : person.phoneNumbers) {
            QString digits;
            for (const QChar character : stored.number)
                if (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
                    digits += character;
            // Only the stored number is reduced to digits: "555-0142" becomes "5550142", which
            // contains "0142" but not "555-0142".
            if (digits.contains(number))
                return person;
        }
    }
    return std::nullopt;
}
