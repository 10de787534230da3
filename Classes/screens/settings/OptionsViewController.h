#pragma once

#include <QStringList>

#include "screens/common/ListViewController.h"

// The root of a browsing tab: the ways of looking at the home, rebuilt on every appearance, each
// with the line that counts what it lists, its image and the screen it opens.
class OptionsViewController : public ListViewController {
    Q_OBJECT
public:
    QStringList options() const { return m_options; }
    void viewWillAppear(bool animated) override;

protected:
    using Details = QString (*)(const QString& option);
    using Screen = ViewController* (*)(const QString& option);
    OptionsViewController(const QString& title, const QStringList& options, Details details, Details image,
                          Screen screen, QObject* parent = nullptr);

private:
    const QStringList m_allOptions;
    QStringList m_options;
};
