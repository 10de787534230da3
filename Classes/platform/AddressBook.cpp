#include "platform/AddressBook.h"

#include "platform/SettingsStore.h"
#include "platform/VCardAddressBook.h"

std::unique_ptr<AddressBook> AddressBook::open() {
    return std::make_unique<VCardAddressBook>(defaultFilePath());
}

QString AddressBook::defaultFilePath() {
    return SettingsStore::storageDirectory() + QStringLiteral("/contacts.vcf");
}

std::optional<AddressBook::Person> AddressBook::personMatchingNumber(const QList<Person>& people,
                                                                     const QString& number) {
    if (number.isEmpty())
        return std::nullopt;
    for (const Person& person : people) {
        for (const PhoneNumber& stored : person.phoneNumbers) {
            QString digits;
            for (const QChar character : stored.number)
                if (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
                    digits += character;
            if (digits.contains(number))
                return person;
        }
    }
    return std::nullopt;
}
