#pragma once

#include <QWidget>

class QTimer;

// The black strip at the top of the window: the service name, the network-activity indicator
// while the application uses the network, and the time.
class StatusBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 20;

    explicit StatusBarView(QWidget* parent = nullptr);
    bool activityShown() const;
    // What the strip reads: the service name and the time.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The clock's tick: redraw, and tell assistive tools when the time shown changed.
    void tick();

    QTimer* m_spin;
    QString m_announcedText;
    int m_phase = 0;
};
