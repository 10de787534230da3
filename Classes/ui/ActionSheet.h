#pragma once

#include <functional>

#include <QString>
#include <QStringList>

// A choice offered over the whole screen: a title, an optional destructive button (shown first, in
// red), some buttons and a cancel button.
struct ActionSheet {
    QString title;
    QString cancelButtonTitle;
    QString destructiveButtonTitle;
    QStringList otherButtonTitles;
    // Called once when the sheet goes away, with the title of the button chosen; the cancel
    // button's title when the sheet is cancelled.
    std::function<void(const QString& buttonTitle)> dismissed;

    // Every button as shown from the top: destructive, others, cancel.
    QStringList buttonTitles() const {
        QStringList titles;
        if (!destructiveButtonTitle.isEmpty())
            titles << destructiveButtonTitle;
        titles << otherButtonTitles;
        if (!cancelButtonTitle.isEmpty())
            titles << cancelButtonTitle;
        return titles;
    }
};
