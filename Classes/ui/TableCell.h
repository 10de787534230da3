#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

// One row of a table screen, as data. Screens build these; the shared table widget draws them,
// tests read them without any pixels, and assistive tools read the text (name) and detail
// (description).
struct TableCell {
    enum class Style {
        Default,  // one line of text
        Subtitle, // a line of text and a smaller detail line below it
        Value1,   // the text at the left, the detail right-aligned on the same line in blue
        Value2,   // a small blue label right-aligned in a narrow column, its value after it
    };
    enum class Accessory { None, DisclosureIndicator, Checkmark };
    enum class SelectionStyle {
        None, // not highlighted when touched (selecting still reaches the screen)
        Blue,
    };

    // An on/off switch in the row's content area. `changed` runs only when the value changes.
    struct Switch {
        bool on = false;
        QPoint origin{198, 8};
        std::function<void(bool on)> changed;
    };

    // A one-line text field in the row's content area.
    struct TextField {
        QRect frame{140, 11, 160, 44};
        int tag = 0;
        QString placeholder;
        QString text;
        bool secure = false;
        // End of editing (return key, or the field lost focus), with the field's text.
        std::function<void(const QString& text)> editingEnded;
    };

    Style style = Style::Default;
    QString reuseIdentifier;
    QString text;
    QString detail;
    // A named image resource ("settings.png"), or an image made in code (status discs).
    QString imageName;
    QImage image;
    Accessory accessory = Accessory::None;
    SelectionStyle selectionStyle = SelectionStyle::Blue;
    // Absent: the table's own row colours (white rows, black text, grey detail).
    std::optional<QColor> backgroundColor;
    std::optional<QColor> textColor;
    Qt::Alignment textAlignment = Qt::AlignLeft;
    std::optional<Switch> toggle;
    std::optional<TextField> textField;

    bool hasDisclosureIndicator() const { return accessory == Accessory::DisclosureIndicator; }
    bool hasCheckmark() const { return accessory == Accessory::Checkmark; }
    bool highlightsWhenTouched() const { return selectionStyle != SelectionStyle::None; }
};
