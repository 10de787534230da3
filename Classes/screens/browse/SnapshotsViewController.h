#pragma once

#include "screens/settings/OptionsViewController.h"

// The root of the Snapshots tab: three ways to find a snapshot (all of them, by category, by
// site), each with a line counting what it lists.
class SnapshotsViewController : public OptionsViewController {
    Q_OBJECT
public:
    explicit SnapshotsViewController(QObject* parent = nullptr);

    // A new screen for the option, or nullptr for a name that is not an option.
    static ViewController* viewControllerForOption(const QString& option);
    static QString detailsForOption(const QString& option);
    static QString imageForOption(const QString& option);
};
