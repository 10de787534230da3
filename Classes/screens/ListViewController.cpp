/*
 * Drives a table from a list of sections, each with a header and callbacks for its row count, its
 * cells and the screen a row opens. The table's queries look up the section by index and call the
 * matching callback, so no answers are kept here. While visible, the list also observes the
 * notifications it was given and reloads when one arrives.
 */
#include "screens/ListViewController.h"

#include "platform/NotificationCenter.h"
#include "screens/NavigationController.h"

ListViewController::ListViewController(TableStyle style, QObject* parent)
    : TableViewController(style, parent) {}

ListViewController::~ListViewController() {
    // The observer callbacks capture this, so none may outlive the controller, even if it is
    // destroyed while visible.
    NotificationCenter::defaultCenter().removeObserver(this);
}

TableCell ListViewController::subtitleRow(const QString& text, const QString& detail,
                                          const QString& imageName) {
    TableCell cell;
    cell.style = TableCell::Style::Subtitle;
    cell.text = text;
    cell.detail = detail;
    cell.imageName = imageName;
    cell.accessory = TableCell::Accessory::DisclosureIndicator;
    return cell;
}

const ListViewController::Section* ListViewController::section(int index) const {
    // An index outside the list gives null, which the callers turn into 0 rows, an empty header,
    // an empty cell or no screen.
    return index >= 0 && index < int(m_sections.size()) ? &m_sections[size_t(index)] : nullptr;
}

int ListViewController::numberOfRowsInSection(int index) const {
    const Section* found = section(index);
    return found && found->count ? found->count() : 0;
}

QString ListViewController::titleForHeaderInSection(int index) const {
    const Section* found = section(index);
    return found ? found->header : QString();
}

TableCell ListViewController::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    const Section* found = section(indexPath.section);
    return found && found->cell ? found->cell(indexPath.row) : TableCell();
}

ViewController* ListViewController::viewControllerForRow(const IndexPath& indexPath) const {
    const Section* found = section(indexPath.section);
    return found && found->next ? found->next(indexPath.row) : nullptr;
}

void ListViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    NavigationController* navigation = navigationController();
    // Checked before the next screen is created, since without a navigation controller nothing
    // would take it over.
    if (!navigation)
        return;
    if (ViewController* next = viewControllerForRow(indexPath))
        navigation->pushViewController(next, true);
}

void ListViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    setTitle(m_listTitle);
    // A hidden list is not refreshed: it observes only while it is visible.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Drops earlier registrations first, so appearing twice without a disappearance between does
    // not reload twice for one notification.
    center.removeObserver(this);
    for (const QString& name : std::as_const(m_reloadNotifications))
        center.addObserver(this, name, [this](const auto&) { reload(); });
    // Notifications that came while the list was hidden were missed, so this reload catches up
    // with them.
    if (m_reloadsOnAppearance)
        reloadData();
}

void ListViewController::viewWillDisappear(bool animated) {
    NotificationCenter::defaultCenter().removeObserver(this);
    TableViewController::viewWillDisappear(animated);
}

void ListViewController::setListTitle(const QString& title) {
    m_listTitle = title;
    setTitle(title);
}

void ListViewController::reloadWhileVisibleOn(const QStringList& names) {
    // The names are registered by viewWillAppear, so a change made while the list is visible takes
    // effect at its next appearance.
    m_reloadNotifications = names;
}
