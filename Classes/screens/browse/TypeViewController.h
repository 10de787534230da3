/*
 * Shows the devices whose type is handed over with setType, which derives the title from it.
 */
#pragma once

#include <QString>

#include "screens/common/ListViewController.h"

// The devices of one type.
class TypeViewController : public ListViewController {
    Q_OBJECT
public:
    explicit TypeViewController(QObject* parent = nullptr);

    QString type() const { return m_type; }
    void setType(const QString& type);

private:
    QString m_type;
};
