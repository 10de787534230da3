#pragma once

#include "ui/ActionSheet.h"

// Shows action sheets; the window has the widget form, tests record what would be shown.
class ActionSheetPresenter {
public:
    virtual ~ActionSheetPresenter() = default;
    virtual void showActionSheet(const ActionSheet& sheet) = 0;
};
