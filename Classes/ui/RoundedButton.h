#pragma once

#include <QPushButton>

// The standard rounded-rectangle push button of the panels: white with a grey rim and a bold
// blue title; blue with a white title while pressed. Acts on release inside (clicked()).
class RoundedButton : public QPushButton {
    Q_OBJECT
public:
    explicit RoundedButton(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
