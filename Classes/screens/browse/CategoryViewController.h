/*
 * Declares a snapshot list whose category is set after construction, is empty until then and
 * doubles as the title.
 */
#pragma once

#include <QString>

#include "screens/common/ListViewController.h"

// The snapshots of one category.
class CategoryViewController : public ListViewController {
    Q_OBJECT
public:
    explicit CategoryViewController(QObject* parent = nullptr);

    QString category() const { return m_category; }
    void setCategory(const QString& category);

private:
    QString m_category;
};
