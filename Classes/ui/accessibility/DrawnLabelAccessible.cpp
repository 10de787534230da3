/*
 * Answers name and description queries by calling the functions given at construction, so a client
 * gets the text as it is at that moment.
 */
#include "ui/accessibility/DrawnLabelAccessible.h"

#include <QWidget>

DrawnLabelAccessible::DrawnLabelAccessible(QWidget* widget, std::function<QString()> name,
                                           std::function<QString()> description)
    : QAccessibleWidget(widget, QAccessible::StaticText)
    , m_name(std::move(name))
    , m_description(std::move(description)) {}

QString DrawnLabelAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name && m_name)
        return m_name();
    if (t == QAccessible::Description && m_description)
        return m_description();
    // Reached for other kinds of text, and when the matching function was left empty.
    return QAccessibleWidget::text(t);
}

void DrawnLabelAccessible::announceChange(QWidget* widget, QAccessible::Event change) {
    QAccessibleEvent event(widget, change);
    QAccessible::updateAccessibility(&event);
}
