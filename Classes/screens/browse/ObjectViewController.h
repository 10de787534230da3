#pragma once

#include <functional>

#include <QString>

#include "screens/common/ListViewController.h"

// The screen of one snapshot or trigger: the object's name as the title, an "Actions" section whose
// one row ("Activate <name>") sends the object's command to its site, and the sections of details
// the screen adds after it. Every selection's highlight is cleared again; only the action row acts.
class ObjectViewController : public ListViewController {
    Q_OBJECT
public:
    static constexpr int actionsSection = 0;

    void didSelectRowAtIndexPath(const IndexPath& indexPath) override;

protected:
    // `actionDetail` is the action row's detail line; `act` sends the command.
    ObjectViewController(const QString& actionDetail, std::function<void()> act, QObject* parent = nullptr);
    // The object shown: its name, or none (no title, no action row).
    void showObject(bool present, const QString& name);

private:
    std::function<void()> m_act;
    bool m_present = false;
    QString m_name;
};
