#pragma once

#include <functional>

#include <QString>

// A button of the navigation bar: a text, a named image, or the platform's standard action button.
struct BarButtonItem {
    enum class SystemItem { None, Action };

    QString title;
    QString imageName;
    SystemItem systemItem = SystemItem::None;
    bool bordered = true;
    std::function<void()> action;
    // What assistive tools call the button when its title does not say it (an image button).
    QString accessibilityLabel;
    // A button that shows an on/off mark (the favourite star): assistive tools read it as checked.
    bool checkable = false;
    bool checked = false;

    QString accessibleName() const {
        if (!accessibilityLabel.isEmpty())
            return accessibilityLabel;
        if (!title.isEmpty())
            return title;
        return systemItem == SystemItem::Action ? QStringLiteral("Action") : imageName;
    }
};
