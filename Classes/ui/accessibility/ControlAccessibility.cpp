/*
 * Gives Qt's accessibility layer interfaces for two controls that have no child widgets to expose.
 * install() registers controlFactory, which Qt calls with a class name and an object; the answer
 * is either a slider interface that forwards values to the control, or a list interface that makes
 * its row interfaces when they are first asked for. The list keeps just the ids under which the
 * rows are registered with Qt, and its destructor deletes them. Values, texts, selection and
 * geometry are read from the control at each query, so no copy here can go stale.
 */
#include "ui/accessibility/ControlAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include "ui/PickerView.h"
#include "ui/SliderControl.h"

namespace {
class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(SliderControl* slider)
        : QAccessibleWidget(slider, QAccessible::Slider) {}

    // Clients reach the value methods through this cast. The static_cast matters: the value
    // interface is the second base, so its address differs from that of the object, and a bare
    // `this` turned into void* would point at the wrong part.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return QString::number(slider()->value());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return slider()->value(); }
    // A variant that cannot be converted arrives as 0, because toInt() reports failure just
    // through its optional argument.
    void setCurrentValue(const QVariant& value) override { slider()->commitValue(value.toInt()); }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->singleStep(); }

private:
    SliderControl* slider() const { return static_cast<SliderControl*>(object()); }
};

// A row has no QObject, so Qt cannot find or drop its interface through one; it is reached by
// index from PickerAccessible. The guarded pointer turns null when the picker is destroyed, which
// makes the row invalid rather than dangling.
class PickerRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PickerRowAccessible(PickerView* picker, int row)
        : m_picker(picker)
        , m_row(row) {}

    // The list may shrink after a row was handed out: with m_row 4 and three rows left, 4 < 3
    // fails and the row reports itself invalid.
    bool isValid() const override { return m_picker && m_row < m_picker->rows().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_picker ? m_picker->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_picker); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return m_picker->rows().at(m_row);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        // toAlignedRect() grows outward to whole pixels, so a row from y 10.4 to 20.2 covers 10 to
        // 21. An empty rectangle is returned as such instead of being moved to a screen position.
        const QRect local = m_picker->rectForRow(m_row).toAlignedRect();
        return local.isEmpty() ? QRect() : QRect(m_picker->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.selectable = true;
        if (!isValid())
            return state;
        state.selected = m_picker->selectedRow() == m_row;
        // An empty rectangle is read as the row not being shown, so both flags follow from the one
        // test.
        state.invisible = m_picker->rectForRow(m_row).isEmpty();
        state.offscreen = state.invisible;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid())
            m_picker->turnToRow(m_row);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<PickerView> m_picker;
    int m_row;
};

class PickerAccessible : public QAccessibleWidget {
public:
    explicit PickerAccessible(PickerView* picker)
        : QAccessibleWidget(picker, QAccessible::List) {}
    ~PickerAccessible() override {
        // The rows belong to no QObject whose end would remove them, so they are deleted by id
        // here.
        for (QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(picker()->rows().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // An index that was asked for before gets the same interface back, so clients can compare
        // pointers and ids. The range check above comes first, so an entry left from a longer list
        // is not handed out.
        auto found = m_rows.constFind(index);
        if (found != m_rows.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* row = new PickerRowAccessible(picker(), index);
        m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Searches just the rows that child() has already made; an interface from elsewhere gives
        // -1.
        for (auto it = m_rows.constBegin(); it != m_rows.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = picker()->mapFromGlobal(QPoint(x, y));
        for (int row = 0; row < childCount(); ++row) {
            if (picker()->rectForRow(row).contains(local))
                return child(row);
        }
        return nullptr;
    }

private:
    PickerView* picker() const { return static_cast<PickerView*>(object()); }
    mutable QHash<int, QAccessible::Id> m_rows;
};

QAccessibleInterface* controlFactory(const QString& key, QObject* object) {
    if (key == QLatin1String("SliderControl")) {
        if (auto* slider = qobject_cast<SliderControl*>(object))
            return new SliderAccessible(slider);
    }
    if (key == QLatin1String("PickerView")) {
        if (auto* picker = qobject_cast<PickerView*>(object))
            return new PickerAccessible(picker);
    }
    // Null tells Qt that this factory does not know the class, and it goes on looking.
    return nullptr;
}
} // namespace

void ControlAccessibility::install() {
    // The initialiser of a local static runs once, so later calls change nothing.
    static const bool installed = [] {
        QAccessible::installFactory(controlFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
