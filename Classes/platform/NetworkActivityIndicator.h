#pragma once

#include <QObject>

// The network-activity indicator of the window's top bar. The link switches it; the window shows it.
class NetworkActivityIndicator : public QObject {
    Q_OBJECT
public:
    static NetworkActivityIndicator* shared();

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

signals:
    void visibilityChanged(bool visible);

private:
    bool m_visible = false;
};
