/*
 * Shows a person's name and phone numbers in a table, either as a card whose numbers can be
 * dialled or as a form for a new contact. Which one it is depends on m_new, set by the two setters
 * and consulted when cells are built, rows selected and the contact saved. In the form, edits flow
 * from the text fields into m_person, and save() passes a tidied copy to the address book. The
 * title and the Save button are set only when the screen appears, so a person set later changes
 * just the rows.
 */
#include "screens/devices/phone/ContactCardViewController.h"

#include <utility>

#include <QLineEdit>

#include "platform/AlertPresenter.h"
#include "platform/Dialler.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"

namespace {
const QString nameLabel = QStringLiteral("name");
const QString newNumberLabel = QStringLiteral("mobile");
} // namespace

ContactCardViewController::ContactCardViewController(QObject* parent)
    : TableViewController(TableStyle::Grouped, parent) {}

void ContactCardViewController::setPerson(const AddressBook::Person& person) {
    m_person = person;
    m_new = false;
    reloadData();
}

void ContactCardViewController::setNewPerson(const AddressBook::Person& person) {
    m_person = person;
    // first() below needs at least one entry, so an empty list gets a blank number. The form then
    // keeps one number only: a person with a home and a work number, in that order, is left with
    // the home one, labelled "mobile".
    if (m_person.phoneNumbers.isEmpty())
        m_person.phoneNumbers.append({newNumberLabel, QString()});
    m_person.phoneNumbers = {{newNumberLabel, m_person.phoneNumbers.first().number}};
    m_new = true;
    reloadData();
}

int ContactCardViewController::numberOfRowsInSection(int section) const {
    return section == 0 ? 1 : int(m_person.phoneNumbers.size());
}

TableCell ContactCardViewController::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    TableCell cell;
    cell.style = TableCell::Style::Value2;
    cell.selectionStyle = TableCell::SelectionStyle::None;
    QString value;
    if (indexPath.section == 0) {
        cell.reuseIdentifier = QStringLiteral("ContactNameCell");
        cell.text = nameLabel;
        value = m_person.name;
    } else {
        // value() gives an empty number for a row outside the list, where indexing would be
        // invalid.
        const AddressBook::PhoneNumber number = m_person.phoneNumbers.value(indexPath.row);
        cell.reuseIdentifier = QStringLiteral("ContactPhoneCell");
        cell.text = number.label.isEmpty() ? QStringLiteral("phone") : number.label.toLower();
        value = number.number;
        // The blue highlight marks a row that dials when tapped, so it needs a finished card, a
        // device that can call and a number.
        if (!m_new && Dialler::canPlaceCalls() && !value.isEmpty())
            cell.selectionStyle = TableCell::SelectionStyle::Blue;
    }
    if (!m_new) {
        cell.detail = value;
        return cell;
    }
    TableCell::TextField field;
    field.frame = QRect(78, 10, 208, 24);
    field.placeholder = indexPath.section == 0 ? QStringLiteral("Name") : QStringLiteral("Phone");
    field.text = value;
    // The index path is captured by copy, as the callback runs long after this call. The cast is
    // needed because cells are built in a const method while an edit changes m_person.
    field.editingEnded = [this, indexPath](const QString& text) {
        const_cast<ContactCardViewController*>(this)->fieldEdited(indexPath, text);
    };
    cell.textField = field;
    return cell;
}

void ContactCardViewController::fieldEdited(const IndexPath& indexPath, const QString& text) {
    if (indexPath.section == 0)
        m_person.name = text;
    else if (indexPath.row >= 0 && indexPath.row < m_person.phoneNumbers.size())
        m_person.phoneNumbers[indexPath.row].number = text;
}

QLineEdit* ContactCardViewController::field(const IndexPath& indexPath) {
    // The check comes first so that looking for a field does not touch a table that has not been
    // loaded; callers must expect nullptr.
    return isViewLoaded() ? qobject_cast<QLineEdit*>(tableView()->controlForRow(indexPath)) : nullptr;
}

void ContactCardViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    if (m_new || indexPath.section != 1 || !Dialler::canPlaceCalls())
        return;
    Dialler::dial(m_person.phoneNumbers.value(indexPath.row).number);
}

bool ContactCardViewController::save() {
    if (!m_new)
        return false;
    // What is typed counts, whether or not the field has given up the keyboard yet.
    for (int section = 0; section < numberOfSections(); ++section)
        for (int row = 0; row < numberOfRowsInSection(section); ++row)
            if (QLineEdit* edit = field({section, row}))
                fieldEdited({section, row}, edit->text());
    // Trimming and dropping blank numbers happen on a copy, so m_person keeps matching the rows on
    // screen if storing fails.
    AddressBook::Person stored = m_person;
    stored.name = stored.name.trimmed();
    QList<AddressBook::PhoneNumber> numbers;
    for (const AddressBook::PhoneNumber& number : std::as_const(stored.phoneNumbers))
        if (!number.number.trimmed().isEmpty())
            numbers.append({number.label, number.number.trimmed()});
    stored.phoneNumbers = numbers;
    // With neither a name nor a number there is nothing to store: the screen closes, yet the
    // result is false, because true means a contact was added. A name alone or a number alone is
    // enough to go on.
    if (stored.name.isEmpty() && stored.phoneNumbers.isEmpty()) {
        if (navigationController())
            navigationController()->popViewController(true);
        return false;
    }
    if (!AddressBook::open()->addPerson(stored)) {
        AlertPresenter::current().showAlert(
            QStringLiteral("Contact Not Saved"),
            QStringLiteral("The address book could not be read or written; it was left as it was."),
            QStringLiteral("OK"));
        // The form stays open with its entries, so the user can try saving again.
        return false;
    }
    if (navigationController())
        navigationController()->popViewController(true);
    return true;
}

void ContactCardViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    if (m_new) {
        setTitle(QStringLiteral("New Contact"));
        BarButtonItem saveButton;
        saveButton.title = QStringLiteral("Save");
        saveButton.action = [this] { save(); };
        setRightBarButtonItem(saveButton);
    } else {
        setTitle(m_person.name.isEmpty() ? QStringLiteral("Info") : m_person.name);
        // Clears a Save button left from an earlier appearance as a form.
        setRightBarButtonItem(std::nullopt);
    }
}
