#pragma once

#include <vector>

#include <QRectF>
#include <QScrollArea>

#include "screens/IndexPath.h"
#include "screens/TableCell.h"

class TableViewController;

// The one widget that draws every table screen in the phone's look: plain or grouped sections,
// header titles, rows of default or subtitle style with image, detail, accessory, colours,
// switches and text fields. It asks its screen for everything and keeps only the laid-out copy.
class TableView : public QScrollArea {
    Q_OBJECT
public:
    struct RowLayout {
        IndexPath indexPath;
        QRectF frame; // in content coordinates
        bool firstInSection = false;
        bool lastInSection = false;
        TableCell cell;
    };
    struct HeaderLayout {
        QRectF frame;
        QString title;
    };

    explicit TableView(TableViewController* controller, QWidget* parent = nullptr);
    ~TableView() override;

    // Rebuilds the layout from the screen's answers.
    void reload();
    void scrollToTop();
    void fadeOutSelection(const IndexPath& indexPath, bool animated);

    const std::vector<RowLayout>& rows() const { return m_rows; }
    const std::vector<HeaderLayout>& headers() const { return m_headers; }
    // Geometry of a row in the content (scrolled) coordinates, empty when there is no such row.
    QRectF rectForRow(const IndexPath& indexPath) const;
    // The row's content area: where its switch and text field are placed.
    QRectF contentRectForRow(const IndexPath& indexPath) const;
    const RowLayout* rowAt(const QPointF& contentPoint) const;
    QWidget* controlForRow(const IndexPath& indexPath) const;

    TableViewController* controller() const { return m_controller; }

    // Painting, used by the content widget.
    void paintContent(QPainter& painter, const QRect& exposed) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRows();
    void rebuildControls();
    void paintRow(QPainter& painter, const RowLayout& row) const;

    TableViewController* m_controller;
    QWidget* m_content = nullptr;
    std::vector<RowLayout> m_rows;
    std::vector<HeaderLayout> m_headers;
    std::vector<std::pair<IndexPath, QWidget*>> m_controls;
    qreal m_laidOutWidth = -1;
};
