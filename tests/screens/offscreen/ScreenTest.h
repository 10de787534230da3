#pragma once

#include <memory>

#include <QList>
#include <QUrl>

#include "link/XMPPManager.h"
#include "platform/NetworkActivityIndicator.h"
#include "platform/NotificationCenter.h"
#include "platform/UrlOpener.h"
#include "screens/ActionSheetPresenter.h"
#include "screens/ConsoleViewController.h"
#include "support/RecordingAlertPresenter.h"
#include "support/TestEnvironment.h"

// Records action sheets instead of showing them.
class RecordingActionSheetPresenter : public ActionSheetPresenter {
public:
    void showActionSheet(const ActionSheet& sheet) override { sheets.append(sheet); }
    QList<ActionSheet> sheets;
};

// Screens without a network or a service: a connection manager with no client, alerts, action
// sheets and opened addresses recorded, and the news feed pointed at nothing unless a test serves one.
class ScreenTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        XMPPManager::setClientFactory([] { return std::unique_ptr<XmppClient>(); });
        XMPPManager::resetSharedForTesting();
        UrlOpener::setHandlerForTesting([this](const QUrl& url) {
            openedUrls.append(url);
            return urlOpenerAccepts;
        });
        // Port 9 on loopback refuses: a console that appears without a served feed fails fast.
        ConsoleViewController::setDefaultNewsUrl(QUrl(QStringLiteral("http://127.0.0.1:9/feed.xml")));
    }
    void TearDown() override {
        ConsoleViewController::setDefaultNewsUrl(QUrl());
        UrlOpener::setHandlerForTesting({});
        XMPPManager::resetSharedForTesting();
        XMPPManager::setClientFactory({});
        NetworkActivityIndicator::shared()->setVisible(false);
        TestEnvironment::TearDown();
    }

    RecordingAlertPresenter alerts;
    RecordingActionSheetPresenter sheets;
    QList<QUrl> openedUrls;
    bool urlOpenerAccepts = true;
};
