/*
 * Answers the table's questions from a vector of sections, each a set of functions taking a row
 * number. An index outside the vector, or a function left empty, gives no rows, an empty cell or
 * no screen. Selecting a row builds its screen and pushes it on the navigation stack.
 */
#include "screens/common/ListViewController.h"

#include "ui/NavigationController.h"

ListViewController::ListViewController(TableStyle style, QObject* parent)
    : TableViewController(style, parent) {}

TableCell ListViewController::subtitleRow(const QString& text, const QString& detail, const QString& imageName) {
    TableCell cell;
    cell.style = TableCell::Style::Subtitle;
    cell.text = text;
    cell.detail = detail;
    cell.imageName = imageName;
    cell.accessory = TableCell::Accessory::DisclosureIndicator;
    return cell;
}

// One site named Cabin gives "1 site: Cabin", none gives "0 sites", and three with the plural
// "categories" give "3 categories".
QString ListViewController::countPhrase(qsizetype count, const QString& onlyName, const QString& noun,
                                        const QString& plural) {
    // Both texts go in through one arg call, so a name that itself contains "%1" is left as it is.
    if (count == 1)
        return QStringLiteral("1 %1: %2").arg(noun, onlyName);
    return QStringLiteral("%1 %2").arg(count).arg(plural.isEmpty() ? noun + QLatin1Char('s') : plural);
}

// The pointer leads into m_sections and is good only until the next addSection, which may move the
// elements.
const ListViewController::Section* ListViewController::section(int index) const {
    return index >= 0 && index < int(m_sections.size()) ? &m_sections[size_t(index)] : nullptr;
}

// In a section made by listSection, counting also rereads the list; cells and screens then answer
// from that reading.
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
    // Checked first because viewControllerForRow makes a new screen, which would have no stack to
    // go to.
    NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    if (ViewController* next = viewControllerForRow(indexPath))
        navigation->pushViewController(next, true);
}

void ListViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    setTitle(m_listTitle);
    if (m_reloadsOnAppearance)
        reloadData();
}

void ListViewController::setListTitle(const QString& title) {
    m_listTitle = title;
    setTitle(title);
}

void ListViewController::reloadWhileVisibleOn(const QStringList& names) {
    observeWhileVisible(names, [this] { reload(); });
}
