#pragma once

#include <memory>

#include <QString>

#include "model/Trigger.h"
#include "ui/TableCell.h"

class ViewController;

// The row every list of triggers shows (name, conditions, "trigger.png") and the trigger screen
// it opens.
class TriggerRow {
public:
    static TableCell cell(const std::shared_ptr<Trigger>& trigger);
    // A TriggerViewController for the trigger.
    static ViewController* screen(const std::shared_ptr<Trigger>& trigger);
};
