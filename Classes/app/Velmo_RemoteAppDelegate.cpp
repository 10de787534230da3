#include "app/Velmo_RemoteAppDelegate.h"

#include "app/WindowKeeper.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "platform/AlertPresenter.h"
#include "screens/shell/ApplicationWindow.h"
#include "screens/shell/MainInterface.h"
#include "ui/TabBarController.h"

Velmo_RemoteAppDelegate::Velmo_RemoteAppDelegate()
    : m_window(MainInterface::load())
    , m_tabBarController(m_window->tabBarController())
    , m_windowKeeper(new WindowKeeper(m_window.get())) {
    // Alerts of every layer appear over the window.
    AlertPresenter::setCurrent(m_window.get());
}

Velmo_RemoteAppDelegate::~Velmo_RemoteAppDelegate() {
    AlertPresenter::setCurrent(nullptr);
}

bool Velmo_RemoteAppDelegate::applicationDidFinishLaunchingWithOptions() {
    ApplicationModel::sharedModel();
    XMPPManager::sharedManager()->go();
    m_window->setTabBarController(m_tabBarController);
    m_windowKeeper->restoreGeometry();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return true;
}
