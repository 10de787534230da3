#pragma once

#include <memory>

#include "screens/browse/ObjectViewController.h"

class Trigger;

// One trigger: the row that fires it at its site ("Actions") and its type, action, last firing
// and conditions ("Details"). The favourite star on the bar marks the trigger.
class TriggerViewController : public ObjectViewController {
    Q_OBJECT
public:
    enum Section { ActionsSection = 0, DetailsSection = 1 };

    explicit TriggerViewController(QObject* parent = nullptr);

    std::shared_ptr<Trigger> trigger() const { return m_trigger; }
    void setTrigger(const std::shared_ptr<Trigger>& trigger);
    // Asks the trigger's site to fire it; nothing is sent while its site is unknown.
    void fire();
    // The "Last Fired" value: the long date and short time of the user's locale, or "Never".
    static QString lastFiredText(const QDateTime& fired);

    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<Trigger> m_trigger;
};
