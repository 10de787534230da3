#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include <QString>
#include <QStringList>

#include "ui/ListSnapshot.h"
#include "ui/TableViewController.h"

// The browse screens' pattern: a title, sections of rows read from the home model store at each
// reload (once per reload, not once per painted row: ListSnapshot), a row per item, the screen a
// row opens (pushed, animated), and the notifications that reload the table while the screen is
// visible.
// A browse screen is the constructor that describes this, plus the setter of its group:
//
//     AllDevicesViewController::AllDevicesViewController() {
//         setListTitle(QStringLiteral("All Devices"));
//         addSection(listSection({}, [] { return ApplicationModel::sharedModel()->allDevices(); },
//                                &DeviceRow::cell, &DeviceRow::screen));
//         reloadWhileVisibleOn({NotificationNames::modelUpdated, NotificationNames::viewRefresh});
//     }
class ListViewController : public TableViewController {
    Q_OBJECT
public:
    // One section: its header and, by row, the cell and the screen the row opens (none: the row
    // does nothing when selected).
    struct Section {
        QString header;
        std::function<int()> count;
        std::function<TableCell(int row)> cell;
        std::function<ViewController*(int row)> next;
    };

    explicit ListViewController(TableStyle style = TableStyle::Plain, QObject* parent = nullptr);

    // A section over a list read by `items()` each time it is asked: `row(item)` gives the cell,
    // `next(item)` the screen to push (nullptr for rows that open nothing).
    template <typename Items, typename Row, typename Next>
    static Section listSection(const QString& header, Items items, Row row, Next next);
    template <typename Items, typename Row> static Section listSection(const QString& header, Items items, Row row) {
        return listSection(header, std::move(items), std::move(row), nullptr);
    }

    // The usual row of a list: subtitle style with a disclosure indicator.
    static TableCell subtitleRow(const QString& text, const QString& detail, const QString& imageName = {});
    // The line that counts a list: "1 <noun>: <the one's name>" for a list of one, "<n> <plural>"
    // otherwise (the plural is the noun and an "s" unless given).
    static QString countPhrase(qsizetype count, const QString& onlyName, const QString& noun,
                               const QString& plural = {});
    static QString countPhrase(const QStringList& names, const QString& noun, const QString& plural = {}) {
        return countPhrase(names.size(), names.value(0), noun, plural);
    }

    int numberOfSections() const override { return int(m_sections.size()); }
    int numberOfRowsInSection(int section) const override;
    QString titleForHeaderInSection(int section) const override;
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override;
    void didSelectRowAtIndexPath(const IndexPath& indexPath) override;
    void viewWillAppear(bool animated) override;

    // The screen a row opens, made afresh (nullptr when it opens none).
    ViewController* viewControllerForRow(const IndexPath& indexPath) const;
    // The notification handler of the list screens: reloads the whole table.
    void reload() { reloadData(); }

protected:
    // The title set on the navigation bar each time the screen is about to appear.
    void setListTitle(const QString& title);
    void addSection(Section section) { m_sections.push_back(std::move(section)); }
    // Reloads the table on these notifications while the screen is visible.
    void reloadWhileVisibleOn(const QStringList& names);
    // Reloads the table each time the screen is about to appear, too.
    void setReloadsOnAppearance(bool reloads) { m_reloadsOnAppearance = reloads; }

private:
    const Section* section(int index) const;

    QString m_listTitle;
    std::vector<Section> m_sections;
    bool m_reloadsOnAppearance = false;
};

template <typename Items, typename Row, typename Next>
ListViewController::Section ListViewController::listSection(const QString& header, Items items, Row row, Next next) {
    auto snapshot = std::make_shared<ListSnapshot<Items>>(std::move(items));
    Section section;
    section.header = header;
    section.count = [snapshot] { return int(snapshot->reread().size()); };
    section.cell = [snapshot, row](int index) {
        const auto& list = snapshot->current();
        return index >= 0 && index < list.size() ? TableCell(row(list.at(index))) : TableCell();
    };
    if constexpr (!std::is_null_pointer_v<Next>) {
        section.next = [snapshot, next](int index) -> ViewController* {
            const auto& list = snapshot->current();
            return index >= 0 && index < list.size() ? next(list.at(index)) : nullptr;
        };
    }
    return section;
}
