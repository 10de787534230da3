#pragma once

#include <optional>

#include <QWidget>

#include "ui/IndexPath.h"

class TableView;

// The scrolled content of a table: draws what the table lays out, turns clicks into row touches,
// and takes the keyboard (arrows move the current row, Return and Space select it). Assistive
// tools see it as the list of the table's rows.
class TableContentView : public QWidget {
    Q_OBJECT
public:
    explicit TableContentView(TableView* table);
    TableView* table() const { return m_table; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TableView* m_table;
    std::optional<IndexPath> m_pressed;
};
