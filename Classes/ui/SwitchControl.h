#pragma once

#include <QAbstractButton>

// The on/off switch of table rows and panels: a 94 × 27 rounded slider showing ON or OFF.
// toggled() reports changes of the value only. Tab reaches it; Space or Return flips it. Assistive
// tools see a check box (its owner names it).
class SwitchControl : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{94, 27};

    explicit SwitchControl(QWidget* parent = nullptr);
    QSize sizeHint() const override { return defaultSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
