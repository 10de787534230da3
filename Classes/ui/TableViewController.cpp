/*
 * Keeps a table screen's selection and passes requests on to the TableView that draws it. Requests
 * made before the view is loaded change only the state kept here, since asking for the view would
 * create it. Selecting a row sets the highlight before the subclass's hook runs.
 */
#include "ui/TableViewController.h"

#include "ui/TableView.h"

TableViewController::TableViewController(TableStyle style, QObject* parent)
    : ViewController(parent)
    , m_tableStyle(style) {}

QString TableViewController::titleForHeaderInSection(int) const {
    return {};
}

qreal TableViewController::heightForRowAtIndexPath(const IndexPath&) const {
    return defaultRowHeight;
}

void TableViewController::didSelectRowAtIndexPath(const IndexPath&) {}

void TableViewController::setBackgroundTransparent(bool transparent) {
    m_backgroundTransparent = transparent;
    if (isViewLoaded())
        tableView()->update();
}

void TableViewController::reloadData() {
    ++m_reloadCount;
    // Without a view there is no table reload to wait for, so the selection is checked against the
    // new counts at once.
    if (isViewLoaded())
        tableView()->setNeedsReload();
    else
        forgetSelectionIfGone();
}

void TableViewController::layoutIfNeeded() {
    if (isViewLoaded())
        tableView()->layoutIfNeeded();
}

void TableViewController::forgetSelectionIfGone() {
    // The section is tested first so that a vanished one is not asked for its rows. Only positions
    // count: row 3 is dropped when 3 rows remain, but kept with 4, whatever it now shows.
    if (m_selected &&
        (m_selected->section >= numberOfSections() || m_selected->row >= numberOfRowsInSection(m_selected->section)))
        m_selected.reset();
}

void TableViewController::selectRowAtIndexPath(const IndexPath& indexPath) {
    if (indexPath.section < 0 || indexPath.section >= numberOfSections() || indexPath.row < 0 ||
        indexPath.row >= numberOfRowsInSection(indexPath.section))
        return;
    // A row that does not highlight leaves an earlier selection in place, yet its touch is still
    // reported.
    if (cellForRowAtIndexPath(indexPath).highlightsWhenTouched()) {
        m_selected = indexPath;
        if (isViewLoaded())
            tableView()->update();
    }
    didSelectRowAtIndexPath(indexPath);
}

void TableViewController::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
    if (m_selected != indexPath)
        return;
    m_selected.reset();
    if (isViewLoaded())
        tableView()->fadeOutSelection(indexPath, animated);
}

void TableViewController::scrollToTop() {
    if (isViewLoaded())
        tableView()->scrollToTop();
}

TableView* TableViewController::tableView() {
    // The cast is unchecked, so an overriding loadView() must return a TableView.
    return static_cast<TableView*>(view());
}

void TableViewController::prepareForAppearance() {
    // Coming back to a screen shows it without the row that was touched to leave it.
    if (m_selected)
        deselectRowAtIndexPath(*m_selected, false);
}

QWidget* TableViewController::loadView() {
    return new TableView(this);
}
