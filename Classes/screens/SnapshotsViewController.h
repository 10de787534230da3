#pragma once

#include <QStringList>

#include "screens/ListViewController.h"

// The root of the Snapshots tab: three ways to find a snapshot (all of them, by category, by
// site), each with a line counting what it lists.
class SnapshotsViewController : public ListViewController {
    Q_OBJECT
public:
    explicit SnapshotsViewController(QObject* parent = nullptr);

    QStringList options() const { return m_options; }
    // A new screen for the option, or nullptr for a name that is not an option.
    static ViewController* viewControllerForOption(const QString& option);
    static QString detailsForOption(const QString& option);
    static QString imageForOption(const QString& option);

    void viewWillAppear(bool animated) override;

private:
    QStringList m_options;
};
