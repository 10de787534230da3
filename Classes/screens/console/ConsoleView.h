#pragma once

#include <QRectF>
#include <QWidget>

class QPainter;

// A drawn panel with the connection state and the connected sites as two rounded boxes on black.
// It keeps nothing: everything is read from the connection manager and the home model as it draws.
class ConsoleView : public QWidget {
    Q_OBJECT
public:
    explicit ConsoleView(QWidget* parent = nullptr);
    ~ConsoleView() override;

    // Notification handler: redraw, and tell assistive tools when the texts changed.
    void reload();

    // The texts the boxes show: the connection state, and one line per connected site.
    QString connectionStatusText() const;
    QString visibleNodesText() const;

    // Each draws its box at the top of `rect` and returns the box.
    QRectF drawConnectionStatus(QPainter& painter, const QRectF& rect) const;
    QRectF drawVisibleNodes(QPainter& painter, const QRectF& rect) const;
    // Fills and then strokes a rounded rectangle in the painter's brush and pen.
    static void roundedRect(QPainter& painter, const QRectF& rect, qreal radius);

    bool isObserving() const { return m_observing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_observing = false;
    // The texts assistive tools were last told about.
    QString m_announcedStatus;
    QString m_announcedNodes;
};
