#pragma once

#include <QList>
#include <QPushButton>
#include <QWidget>

#include "ui/ActionSheet.h"

// The widget form of an action sheet: dims the whole window and raises a panel of buttons from its
// bottom edge. Deletes itself once a button was chosen.
class ActionSheetView : public QWidget {
    Q_OBJECT
public:
    ActionSheetView(const ActionSheet& sheet, QWidget* window);

    const ActionSheet& sheet() const { return m_sheet; }
    QList<QPushButton*> buttons() const { return m_buttons; }
    // As if the user touched the button with this title.
    void dismissWithButtonTitle(const QString& title);
    // As if the user touched the cancel button.
    void cancel() { dismissWithButtonTitle(m_sheet.cancelButtonTitle); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ActionSheet m_sheet;
    QWidget* m_panel;
    QList<QPushButton*> m_buttons;
    bool m_dismissed = false;
};
