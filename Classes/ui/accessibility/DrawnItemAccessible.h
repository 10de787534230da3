#pragma once

#include <functional>

#include <QAccessibleInterface>
#include <QPointer>
#include <QRectF>
#include <QWidget>

// A part of a drawn widget that assistive tools see as an object of its own (a table row, the back
// button of the navigation bar, a tab): no widget of its own, a rectangle in its owner, and a
// Press action that does what a tap does.
class DrawnItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit DrawnItemAccessible(QWidget* owner);

    bool isValid() const override { return !m_owner.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    // Registers an item once and hands out the registered one afterwards; `id` keeps its number.
    static QAccessibleInterface* registered(QAccessible::Id& id, const std::function<QAccessibleInterface*()>& make);
    // Forgets a registered item (it may still be held by a client, which then sees it invalid).
    static void release(QAccessible::Id& id);

protected:
    QWidget* owner() const { return m_owner; }
    virtual QRectF rectInOwner() const = 0;
    virtual bool pressable() const { return true; }
    virtual void press() {}

private:
    QPointer<QWidget> m_owner;
};
