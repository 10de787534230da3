#pragma once

#include "platform/AddressBook.h"
#include "ui/TableViewController.h"

class QLineEdit;

// The card of one person of the address book: the name, then each phone number with its label.
// Where this phone can place calls, touching a number dials it.
//
// A new card (newContact) is filled in instead: the name and one number in text fields, prefilled
// by the caller; "Save" stores the person in the address book and goes back.
class ContactCardViewController : public TableViewController {
    Q_OBJECT
public:
    explicit ContactCardViewController(QObject* parent = nullptr);

    // A card showing a stored person.
    void setPerson(const AddressBook::Person& person);
    // A card for a person to add, prefilled with `person` (its first number only).
    void setNewPerson(const AddressBook::Person& person);
    const AddressBook::Person& person() const { return m_person; }
    bool isNewPerson() const { return m_new; }

    // Stores the new person (as the fields read now) and goes back. Nothing is stored when both
    // the name and the number are empty; a failure to write the book shows an alert and stays.
    bool save();

    int numberOfSections() const override { return 2; }
    int numberOfRowsInSection(int section) const override;
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override;
    void didSelectRowAtIndexPath(const IndexPath& indexPath) override;
    void viewWillAppear(bool animated) override;

private:
    void fieldEdited(const IndexPath& indexPath, const QString& text);
    QLineEdit* field(const IndexPath& indexPath);

    AddressBook::Person m_person;
    bool m_new = false;
};
