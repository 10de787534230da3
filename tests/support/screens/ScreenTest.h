#pragma once

#include <memory>

#include <QUrl>

#include "link/XMPPManager.h"
#include "platform/NetworkActivityIndicator.h"
#include "screens/console/ConsoleViewController.h"
#include "support/TestEnvironment.h"
#include "support/screens/ScreenHarness.h"

// Screens without a network or a service: a connection manager with no client (a test that wants
// commands asks the harness for its site link), everything shown or opened recorded by the
// harness, and the news feed pointed at nothing unless a test serves one.
class ScreenTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        XMPPManager::setClientFactory([] { return std::unique_ptr<XmppClient>(); });
        XMPPManager::resetSharedForTesting();
        // Port 9 on loopback refuses: a console that appears without a served feed fails fast.
        ConsoleViewController::setDefaultNewsUrl(QUrl(QStringLiteral("http://127.0.0.1:9/feed.xml")));
    }
    void TearDown() override {
        harness.dismiss();
        ConsoleViewController::setDefaultNewsUrl(QUrl());
        XMPPManager::resetSharedForTesting();
        XMPPManager::setClientFactory({});
        NetworkActivityIndicator::shared()->setVisible(false);
        TestEnvironment::TearDown();
    }

    ScreenHarness harness;
    UserInterfaceRecorder& recorded = harness.recorder;
};
