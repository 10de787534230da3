#pragma once

#include "screens/settings/OptionsViewController.h"

// The root of the Devices tab: four ways to look at the devices (all, by location, by type, by
// platform), each with a line counting what it lists.
class DevicesViewController : public OptionsViewController {
    Q_OBJECT
public:
    explicit DevicesViewController(QObject* parent = nullptr);

    // A new screen for the option, or nullptr for a name that is not an option.
    static ViewController* viewControllerForOption(const QString& option);
    static QString detailsForOption(const QString& option);
    static QString imageForOption(const QString& option);
};
