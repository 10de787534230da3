#pragma once

#include <functional>

#include <QPushButton>
#include <QString>
#include <QWidget>

// The widget form of an alert: a title, a message and one button in a rounded blue box over the
// dimmed window. Deletes itself when the button is pressed.
class AlertView : public QWidget {
    Q_OBJECT
public:
    AlertView(const QString& title, const QString& message, const QString& button, QWidget* window);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QPushButton* button() const { return m_button; }
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_message;
    QWidget* m_box;
    QPushButton* m_button;
};
