#pragma once

#include "ui/ViewController.h"

// A plain screen titled with the application's name: the stack's title when nothing else is shown.
class HomeViewController : public ViewController {
    Q_OBJECT
public:
    using ViewController::ViewController;

    // The navigation title becomes "Velmo Remote".
    void viewWillAppear(bool animated) override;
};
