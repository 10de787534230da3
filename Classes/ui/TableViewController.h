#pragma once

#include <optional>

#include <QString>

#include "ui/IndexPath.h"
#include "ui/TableCell.h"
#include "ui/ViewController.h"

class TableView;

// A screen whose content is a table described as data: sections, header titles and rows
// (TableCell). Subclasses answer the questions; TableView draws the answers. Tests drive a screen
// through the same questions and selectRowAtIndexPath().
class TableViewController : public ViewController {
    Q_OBJECT
public:
    enum class TableStyle { Plain, Grouped };
    static constexpr qreal defaultRowHeight = 44;

    explicit TableViewController(TableStyle style = TableStyle::Grouped, QObject* parent = nullptr);

    virtual int numberOfSections() const { return 1; }
    virtual int numberOfRowsInSection(int section) const = 0;
    virtual QString titleForHeaderInSection(int section) const;
    virtual TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const = 0;
    virtual qreal heightForRowAtIndexPath(const IndexPath& indexPath) const;
    virtual void didSelectRowAtIndexPath(const IndexPath& indexPath);

    TableStyle tableStyle() const { return m_tableStyle; }
    // The table's own background: transparent lets the navigation stack's tile show through.
    bool backgroundTransparent() const { return m_backgroundTransparent; }
    void setBackgroundTransparent(bool transparent);

    // Asks the table to re-read every section and row. The reload happens once in the next turn of
    // the event loop, however often it was asked for in this one (devices post "view_refresh" per
    // event); rows read before then are read from the pending reload.
    void reloadData();
    // Performs a pending reload now.
    void layoutIfNeeded();
    // How often reloadData() was called.
    int reloadCount() const { return m_reloadCount; }

    // A touch on a row: highlights it when the row highlights, then tells the screen.
    void selectRowAtIndexPath(const IndexPath& indexPath);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void scrollToTop();

    // All rows as the table would show them (convenience for callers that walk a table).
    TableCell cell(int section, int row) const { return cellForRowAtIndexPath({section, row}); }

    TableView* tableView();

protected:
    QWidget* loadView() override;
    void prepareForAppearance() override;

private:
    friend class NavigationController;
    friend class TableView;
    // A reload drops the highlight of a row that is gone.
    void forgetSelectionIfGone();
    TableStyle m_tableStyle;
    bool m_backgroundTransparent = false;
    int m_reloadCount = 0;
    std::optional<IndexPath> m_selected;
};
