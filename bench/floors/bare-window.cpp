// The floor for the launch figure: a bare Qt Widgets window of the application's size, painted
// once, then quit. Timed from outside against `velmo-remote --quit-after-first-paint`
// (scripts/bench-launch).
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {
class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_painted) {
            m_painted = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

private:
    bool m_painted = false;
};
} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    BareWindow window;
    window.resize(320, 480);
    window.show();
    return application.exec();
}
