#pragma once

#include <functional>
#include <optional>

#include <QRectF>
#include <QWidget>

#include "ui/BarButtonItem.h"

// The bar at the top of a navigation stack: the top screen's title, a back button named after the
// screen below it, and the top screen's right button. Tab reaches the buttons, Left and Right move
// between them, Return or Space presses the one with the keyboard.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 44;
    // The blue-grey bar of most screens, or the black one of the photo screen.
    enum class Style { Default, Black };
    // The buttons the keyboard can be on.
    enum class Button { None, Back, Right };

    explicit NavigationBar(QWidget* parent = nullptr);

    void setStyle(Style style);
    Style style() const { return m_style; }

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    // No back button when the text is absent (the root screen).
    void setBackTitle(const std::optional<QString>& backTitle);
    std::optional<QString> backTitle() const { return m_backTitle; }
    void setRightItem(const std::optional<BarButtonItem>& item);
    const std::optional<BarButtonItem>& rightItem() const { return m_rightItem; }
    void setBackAction(std::function<void()> action) { m_backAction = std::move(action); }

    // What a tap on the buttons does (assistive tools press them too).
    void pressBackButton();
    void pressRightButton();

    // The button the keyboard is on while the bar has focus.
    Button focusedButton() const { return m_focused; }

    QRectF backButtonRect() const;
    QRectF rightButtonRect() const;
    QSize sizeHint() const override { return {320, height}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The buttons shown now, left to right.
    QList<Button> buttons() const;
    void buttonsChanged();
    void setFocusedButton(Button button);

    Style m_style = Style::Default;
    QString m_title;
    std::optional<QString> m_backTitle;
    std::optional<BarButtonItem> m_rightItem;
    std::function<void()> m_backAction;
    Button m_focused = Button::None;
    // The focus outline shows only while the keyboard is in use.
    bool m_keyboardFocusShown = false;
};
