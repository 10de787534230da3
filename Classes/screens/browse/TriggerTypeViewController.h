/*
 * Shows the triggers whose type is handed over with setType, which also makes that type the title.
 */
#pragma once

#include <QString>

#include "screens/common/ListViewController.h"

// The triggers of one type.
class TriggerTypeViewController : public ListViewController {
    Q_OBJECT
public:
    explicit TriggerTypeViewController(QObject* parent = nullptr);

    QString type() const { return m_type; }
    void setType(const QString& type);

private:
    QString m_type;
};
