#pragma once

#include <functional>

#include <QString>
#include <QStringList>

// A choice offered over the whole screen: a title, some buttons and a cancel button.
struct ActionSheet {
    static constexpr int cancelIndex = -1;

    QString title;
    QString cancelButtonTitle;
    QStringList otherButtonTitles;
    // Called once when the sheet goes away: the index in otherButtonTitles, or cancelIndex.
    std::function<void(int index)> dismissed;
};
