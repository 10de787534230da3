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
};
