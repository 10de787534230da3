/*
 * Turns a trigger into its list row and its screen; a null trigger gives a row with empty texts
 * and the same image.
 */
#include "screens/browse/TriggerRow.h"

#include "screens/browse/TriggerViewController.h"
#include "screens/common/ListViewController.h"

TableCell TriggerRow::cell(const std::shared_ptr<Trigger>& trigger) {
    return ListViewController::subtitleRow(trigger ? trigger->name() : QString(),
                                           trigger ? trigger->conditions() : QString(), QStringLiteral("trigger.png"));
}

// Each call allocates a new screen without a parent.
ViewController* TriggerRow::screen(const std::shared_ptr<Trigger>& trigger) {
    auto* screen = new TriggerViewController;
    screen->setTrigger(trigger);
    return screen;
}
