#pragma once

#include <QString>

// Shows an alert with a title, a message and one button that only dismisses it. The screens give
// it its widget form; until one is installed alerts are only written to the log.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;

    virtual void showAlert(const QString& title, const QString& message, const QString& button) = 0;

    // The presenter in use; never null.
    static AlertPresenter& current();
    // Installs a presenter (not owned); nullptr goes back to the logging default.
    static void setCurrent(AlertPresenter* presenter);
};
