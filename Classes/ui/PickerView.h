#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QVariantAnimation;

// A one-wheel picker: rows of text on a wheel behind a selection band. A drag turns the wheel
// with the finger, a flick lets it run on and slow down, and it always comes to rest on a row;
// a tap on a row above or below the band, an arrow key or the mouse wheel turns it one row (or to
// the row tapped). Each time the user's turn comes to rest, didSelectRow() reports the row.
// Turning it from code (selectRow) never reports.
class PickerView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal rowHeight = 40;
    static constexpr QSize defaultSize{320, 216};

    explicit PickerView(QWidget* parent = nullptr);
    QSize sizeHint() const override { return defaultSize; }

    QStringList rows() const { return m_rows; }
    void setRows(const QStringList& rows);
    // The row the wheel is at rest on (or last came to rest on while it turns).
    int selectedRow() const { return m_selectedRow; }
    // Turns the wheel to `row` from code; reports nothing.
    void selectRow(int row, bool animated);
    // Turns the wheel to `row` as the user would (an assistive tool pressing a row): it runs
    // there and reports the row once it is at rest.
    void turnToRow(int row);
    bool isTurning() const;
    // Where the row's text is drawn now, in the picker's coordinates (empty when off the wheel).
    QRectF rectForRow(int row) const;

signals:
    void didSelectRow(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void runTo(int row, bool byUser);
    void cameToRest(int row, bool byUser);
    int clampRow(int row) const;
    qreal centreY() const { return height() / 2.0; }

    QStringList m_rows;
    int m_selectedRow = 0;
    // The row under the band, fractional while turning.
    qreal m_position = 0;
    QPointer<QVariantAnimation> m_animation;

    bool m_dragging = false;
    bool m_moved = false;
    qreal m_pressY = 0;
    qreal m_positionAtPress = 0;
    // The last two drag samples, for the flick's speed (rows per second).
    qreal m_lastY = 0;
    qint64 m_lastTime = 0;
    qreal m_velocity = 0;
    QElapsedTimer m_clock;
};
