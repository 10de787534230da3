#pragma once

#include <QList>
#include <QString>

#include "platform/AlertPresenter.h"

// Records the alerts the application would show; installs itself while it lives.
class RecordingAlertPresenter : public AlertPresenter {
public:
    struct Alert {
        QString title;
        QString message;
        QString button;
    };

    RecordingAlertPresenter() { AlertPresenter::setCurrent(this); }
    ~RecordingAlertPresenter() override { AlertPresenter::setCurrent(nullptr); }

    void showAlert(const QString& title, const QString& message, const QString& button) override {
        alerts.append({title, message, button});
    }

    QList<Alert> alerts;
};
