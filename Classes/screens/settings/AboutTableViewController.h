#pragma once

#include <QList>

#include "ui/TableViewController.h"

// The credits: who made the application, whose work it is built on, and a notice about it.
class AboutTableViewController : public TableViewController {
    Q_OBJECT
public:
    struct Credit {
        QString party;
        QString what;
    };
    static const QList<Credit>& credits();

    explicit AboutTableViewController(QObject* parent = nullptr);

    int numberOfSections() const override { return 3; }
    int numberOfRowsInSection(int section) const override;
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override;
    void viewWillAppear(bool animated) override;
};
