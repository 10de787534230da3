#pragma once

#include <functional>

#include <QAccessibleWidget>

// A widget that draws text of its own (the console's status box, the status bar) for assistive
// tools: static text named with the text it shows now, described with what else it shows.
class DrawnLabelAccessible : public QAccessibleWidget {
public:
    DrawnLabelAccessible(QWidget* widget, std::function<QString()> name, std::function<QString()> description = {});

    QString text(QAccessible::Text t) const override;

    // Tells assistive tools that the text of `widget` changed.
    static void announceChange(QWidget* widget, QAccessible::Event change);

private:
    std::function<QString()> m_name;
    std::function<QString()> m_description;
};
