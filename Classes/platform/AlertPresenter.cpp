/*
 * Keeps one process-wide pointer to the installed presenter and falls back to a logging one while
 * it is null.
 */
#include "platform/AlertPresenter.h"

#include <QLoggingCategory>

#include "platform/PlatformLog.h"

namespace {
class LoggingAlertPresenter : public AlertPresenter {
public:
    void showAlert(const QString& title, const QString& message, const QString& button) override {
        qCInfo(lcAlerts).noquote() << "alert:" << title << "-" << message << "[" << button << "]";
    }
};

// Returns a reference to the pointer itself, so setCurrent can assign through it.
AlertPresenter*& installed() {
    static AlertPresenter* presenter = nullptr;
    return presenter;
}
} // namespace

AlertPresenter& AlertPresenter::current() {
    static LoggingAlertPresenter fallback;
    return installed() ? *installed() : fallback;
}

void AlertPresenter::setCurrent(AlertPresenter* presenter) {
    // The pointer is not owned, so a presenter must be replaced here before it is destroyed.
    installed() = presenter;
}
