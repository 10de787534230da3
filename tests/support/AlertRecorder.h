/*
 * Stands in as the app's current alert presenter, so that a test can read the title, message and
 * button of alerts raised by the code it runs.
 */
#pragma once

#include <QList>
#include <QString>

#include "platform/AlertPresenter.h"

// Records alerts instead of showing them; installs itself while it lives.
class AlertRecorder : public AlertPresenter {
public:
    struct Alert {
        QString title;
        QString message;
        QString button;
    };

    AlertRecorder() { AlertPresenter::setCurrent(this); }
    // Leaves no presenter set.
    ~AlertRecorder() override { AlertPresenter::setCurrent(nullptr); }

    void showAlert(const QString& title, const QString& message, const QString& button) override {
        alerts.append({title, message, button});
    }

    QList<Alert> alerts;
};
