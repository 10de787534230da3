#pragma once

#include <QObject>

class QWidget;

// Ends the application as soon as a window has been painted once: the end point when timing the
// launch from outside (`--quit-after-first-paint`). The quit is queued, so the whole first paint
// of the window, children included, completes and reaches the screen first.
class FirstPaintQuitter : public QObject {
    Q_OBJECT
public:
    explicit FirstPaintQuitter(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    bool m_painted = false;
};
