#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// The level slider of the control panels: a track with a round thumb, minimum to maximum in
// whole steps. It is not continuous: a drag reports nothing while the finger moves and one
// valueCommitted() when it is lifted (if the value moved). An arrow key, a page key or an
// assistive tool setting the value is one such release. setValue() from code reports nothing.
// The keys step between the values the owner accepts: the minimum plus whole steps of
// singleStep(), and the maximum.
class SliderControl : public QWidget {
    Q_OBJECT
public:
    explicit SliderControl(QWidget* parent = nullptr);

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setRange(int minimum, int maximum);
    int value() const { return m_value; }
    // The distance between accepted values (1: every value); assistive tools read it as the
    // slider's minimum increment.
    int singleStep() const { return m_singleStep; }
    void setSingleStep(int step) { m_singleStep = qMax(1, step); }
    // Moves the thumb; `animated` slides it there. Never reports a commit.
    void setValue(int value, bool animated = false);
    // A user's release at `value`: the value moves there and valueCommitted() reports it.
    void commitValue(int value);
    bool isTracking() const { return m_tracking; }

    // The thumb's centre for a value, in the slider's coordinates (tests drag it).
    QPointF thumbCenter(int value) const;

signals:
    void valueCommitted(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int valueAt(qreal x) const;
    // The accepted value `steps` steps from `value` (negative: down), within the range.
    int steppedValue(int value, int steps) const;
    qreal trackLeft() const;
    qreal trackWidth() const;

    int m_minimum = 0;
    int m_maximum = 1;
    int m_value = 0;
    int m_singleStep = 1;
    // Where the thumb is drawn: the value, or a value on the way there while sliding.
    qreal m_shownValue = 0;
    bool m_tracking = false;
    int m_valueAtPress = 0;
    QPointer<QVariantAnimation> m_animation;
};
