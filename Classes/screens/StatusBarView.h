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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_spin;
    int m_phase = 0;
};
