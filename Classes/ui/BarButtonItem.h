#pragma once

#include <functional>

#include <QString>

// A button of the navigation bar: a text, a named image, or the platform's standard action button.
struct BarButtonItem {
    enum class SystemItem { None, Action };

    // What the button says; an image button shows its image instead and keeps the title as its
    // name for assistive tools (the favourite star is "Favorite").
    QString title;
    QString imageName;
    SystemItem systemItem = SystemItem::None;
    bool bordered = true;
    // An on/off button (the favourite star): `checked` is its state.
    bool checkable = false;
    bool checked = false;
    std::function<void()> action;
    // What assistive tools call the button when its title does not say it (an image button).
    QString accessibilityLabel;

    QString accessibleName() const {
        if (!accessibilityLabel.isEmpty())
            return accessibilityLabel;
        if (!title.isEmpty())
            return title;
        return systemItem == SystemItem::Action ? QStringLiteral("Action") : imageName;
    }

    bool showsTitle() const { return !title.isEmpty() && imageName.isEmpty() && systemItem == SystemItem::None; }
};
