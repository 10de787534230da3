// Feeds arbitrary bytes through XMPPManager::processMessageFrom as reports sent by a roster
// contact. The input is read as a sequence of payload elements (so a site report can be followed
// by event reports for its devices); each is processed in order, and the sequence twice. Each
// input starts from an empty home model so findings reproduce.
#include <cstddef>
#include <cstdint>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "link/OfflineXmppClient.h"
#include "link/XMPPManager.h"
#include "link/XMPPManagerTesting.h"
#include "model/ApplicationModel.h"
#include "platform/SettingsStore.h"
#include "platform/XmlDocument.h"

namespace {
const QString site = QStringLiteral("home@velmo.online/site");
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);
    static QTemporaryDir settings;
    SettingsStore::setStorageDirectory(settings.path());
    // Mobile clients shown, so reported phones reach the store too.
    SettingsStore::standard()->setBoolForKey(true, QStringLiteral("show_mobile_clients"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const XmlDocument payloads = XmlDocument::parseFragment(bytes);

    ApplicationModel::resetSharedForTesting();
    XMPPManager::resetSharedForTesting();
    XMPPManager* manager = XMPPManager::sharedManager();
    XmppClient::RosterContact contact{QStringLiteral("home@velmo.online"), {site}};
    XMPPManagerTesting::installClient(
        *manager,
        std::make_unique<OfflineXmppClient>(QStringLiteral("phone@velmo.online/fuzz"), QList{contact}));

    // Twice: a second report meets the state the first one left.
    for (int round = 0; round < 2; ++round) {
        for (xmlNodePtr payload : XmlDocument::childElements(payloads.root()))
            manager->processMessageFrom(payload, site);
    }
    manager->processMessageFrom(nullptr, site);

    // Read back what screens read, so a bad record shows here rather than in a screen.
    ApplicationModel* model = ApplicationModel::sharedModel();
    for (const auto& device : model->allDevices()) {
        (void)device->description();
        (void)device->shortDescription();
        (void)device->intensity();
        (void)device->lastUpdate();
    }
    (void)model->allTypes();
    (void)model->allSites();
    for (const auto& location : model->locations())
        (void)model->devicesForLocation(location);
    for (const auto& site : model->connectedSites()) {
        (void)site->deviceCountDescription();
        (void)site->networkDescription();
    }
    return 0;
}
