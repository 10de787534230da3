#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QString>

// The phone's address book: people with a name and labelled phone numbers. The application reads
// all people in the book's order and adds new ones; the store behind it (a vCard file here) is
// the implementation's business, so tests and other platforms can put their own in place.
class AddressBook {
public:
    struct PhoneNumber {
        QString label;  // "Home", "Work", "Mobile", ...; may be empty
        QString number; // as stored, with whatever punctuation the user typed
    };
    struct Person {
        QString identifier; // stable within the book; empty for a person not stored yet
        QString name;
        QList<PhoneNumber> phoneNumbers;
    };

    // A book's file is a few kilobytes per person; a larger file is not read as a book.
    static constexpr qint64 maximumFileSize = 16 * 1024 * 1024;

    virtual ~AddressBook() = default;

    // Every person, in the book's order. An unreadable book has nobody in it.
    virtual QList<Person> people() const = 0;
    // Stores a new person; false when the book could not be written. A book that is there but
    // could not be read (unreadable, larger than maximumFileSize, not a vCard file, cut short) is
    // never written: adding to it fails and leaves it as it was. A book not there yet is created.
    virtual bool addPerson(const Person& person) = 0;

    // The application's address book: the vCard file "contacts.vcf" in the application's data
    // folder (read afresh on every call to people()).
    static std::unique_ptr<AddressBook> open();
    // The book in the vCard file at `filePath`. The vCard code comes with the address book module
    // (AddressBookFactory), loaded with the first book opened; without the module the book has
    // nobody in it and cannot be written.
    static std::unique_ptr<AddressBook> open(const QString& filePath);
    static QString defaultFilePath();

    // The first person, in book order, one of whose numbers reduced to its decimal digits
    // contains `number` as it is: "+1 (555) 123-4567" matches a call from 1234567. A call without
    // a number matches nobody.
    static std::optional<Person> personMatchingNumber(const QList<Person>& people, const QString& number);
};
