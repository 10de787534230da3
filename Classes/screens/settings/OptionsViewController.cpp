/*
 * Builds a list of one section whose rows come from m_options, while the functions passed to the
 * constructor supply each row's detail, image and next screen. The section reads m_options through
 * a callback, so it sees the list as it is at each reload.
 */
#include "screens/settings/OptionsViewController.h"

#include "platform/NotificationNames.h"

OptionsViewController::OptionsViewController(const QString& title, const QStringList& options, Details details,
                                             Details image, Screen screen, QObject* parent)
    : ListViewController(TableStyle::Plain, parent)
    , m_allOptions(options) {
    setListTitle(title);
    addSection(listSection(
        {}, [this] { return m_options; },
        [details, image](const QString& option) { return subtitleRow(option, details(option), image(option)); },
        [screen](const QString& option) { return screen(option); }));
    setReloadsOnAppearance(true);
    reloadWhileVisibleOn({NotificationNames::modelUpdated});
}

void OptionsViewController::viewWillAppear(bool animated) {
    // m_options is empty until the first appearance; it is filled before the base class runs, so
    // that a reload there finds the rows.
    m_options = m_allOptions;
    ListViewController::viewWillAppear(animated);
}
