#pragma once

#include <optional>
#include <vector>

#include <QRectF>
#include <QScrollArea>

#include "ui/IndexPath.h"
#include "ui/TableCell.h"

class TableViewController;

// The one widget that draws every table screen in the phone's look: plain or grouped sections,
// header titles, rows of default, subtitle, value1 or value2 style with image, detail, accessory,
// colours, switches and text fields.
//
// A reload costs what is visible: it asks the screen for the counts and heights of every row, but
// for a row's cell only when the row is painted, gets its switch or field, or is read (by a test or
// an accessibility client). Reloads requested in one turn of the event loop are merged into one;
// layoutIfNeeded() performs a pending one at once, and every reader below does so first.
class TableView : public QScrollArea {
    Q_OBJECT
public:
    struct RowLayout {
        IndexPath indexPath;
        QRectF frame; // in content coordinates
        bool firstInSection = false;
        bool lastInSection = false;
    };
    struct HeaderLayout {
        int section = 0;
        QRectF frame;
        QString title;
    };

    explicit TableView(TableViewController* controller, QWidget* parent = nullptr);
    ~TableView() override;

    // Asks for a reload in the next turn of the event loop; further requests until then are free.
    void setNeedsReload();
    bool needsReload() const { return m_needsReload; }
    // Performs a requested reload now.
    void layoutIfNeeded();

    void scrollToTop();
    // Scrolls just enough to show the row.
    void scrollToRow(const IndexPath& indexPath);
    void fadeOutSelection(const IndexPath& indexPath, bool animated);

    const std::vector<RowLayout>& rows();
    const std::vector<HeaderLayout>& headers();
    // The row's cell as the screen gives it, asked once per reload.
    const TableCell& cellForRow(const IndexPath& indexPath);
    // Geometry of a row in the content (scrolled) coordinates, empty when there is no such row.
    QRectF rectForRow(const IndexPath& indexPath);
    // The row's content area: where its switch and text field are placed.
    QRectF contentRectForRow(const IndexPath& indexPath);
    const RowLayout* rowAt(const QPointF& contentPoint);
    // The row's switch or text field (made when first needed), or nullptr.
    QWidget* controlForRow(const IndexPath& indexPath);
    // The row's place in rows(), or -1.
    int flatIndex(const IndexPath& indexPath) const;
    // What makes a row the same row across reloads: its section's title, its cell's kind (reuse
    // identifier) and text. A row whose text changes is a new row.
    QString rowIdentity(const IndexPath& indexPath);
    // The row with that identity nearest to the place `near` in rows(), or none.
    std::optional<IndexPath> rowWithIdentity(const QString& identity, int near);
    // Whether any part of the row is inside the visible area.
    bool isRowVisible(const IndexPath& indexPath);

    // The row the keyboard is on; arrows move it, Return and Space select it. A reload keeps it on
    // the same row (rowIdentity()) wherever that row went, and drops it when the row is gone.
    std::optional<IndexPath> currentRow() const { return m_currentRow; }
    void setCurrentRow(const IndexPath& indexPath);
    void moveCurrentRow(int steps);
    void activateCurrentRow();
    // The current row is outlined only while the keyboard is in use.
    void setKeyboardFocusShown(bool shown);

    TableViewController* controller() const { return m_controller; }

    // What reloads cost so far: reloads performed and cells asked of the screen.
    int reloadsPerformed() const { return m_reloadsPerformed; }
    int cellRequests() const { return m_cellRequests; }
    // Rises with every performed reload: row handles of an older one are stale.
    int generation() const { return m_reloadsPerformed; }

    // Painting, used by the content widget.
    void paintContent(QPainter& painter, const QRect& exposed);

signals:
    // A reload was performed (rows, headers and cells may all have changed).
    void reloaded();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void reloadNow(bool makeControls = true);
    void layoutRows();
    void removeControls();
    void makeVisibleControls();
    QWidget* makeControl(const RowLayout& row, const TableCell& cell);
    static QRectF contentRect(const RowLayout& row, const TableCell& cell);
    // Rows whose frames meet the vertical range [top, bottom), as indices into m_rows.
    std::pair<size_t, size_t> rowRange(qreal top, qreal bottom) const;
    QRectF visibleContentRect() const;
    void paintRow(QPainter& painter, const RowLayout& row, const TableCell& cell);
    void announceCurrentRow();

    TableViewController* m_controller;
    QWidget* m_content = nullptr;
    std::vector<RowLayout> m_rows;
    std::vector<HeaderLayout> m_headers;
    std::vector<int> m_sectionFirstRow;
    std::vector<std::optional<TableCell>> m_cells;
    // Controls by row index; rows whose cell has no control hold nullptr once looked at.
    std::vector<std::optional<QWidget*>> m_controls;
    qreal m_laidOutWidth = -1;
    bool m_needsReload = false;
    int m_reloadsPerformed = 0;
    int m_cellRequests = 0;
    std::optional<IndexPath> m_currentRow;
    QString m_currentRowIdentity;
    bool m_keyboardFocusShown = false;
};
