// Feeds arbitrary bytes to the report processor as reports sent by a roster contact, two ways:
//  - directly: the input read as a sequence of payload elements (so a site report can be followed
//    by event reports for its devices), each handed to XMPPManager::processMessageFrom in order,
//    and the sequence twice (a second report meets the state the first one left);
//  - as the service delivers it: the input as the body of an IQ from the site, in an XMPP stream
//    that reaches the link through the real read gate (StanzaReadGate with its stanza scanner), once in one read and
//    once split into reads of arbitrary sizes (drawn from the input, so findings reproduce). Stanzas the gate takes out
//    for the link go the way the client adapter sends them (parse, last child, the manager's delegate call); what it
//    passes on to the XMPP library's reader is read here as that reader's stanzas would be delivered.
// The gate must hand every byte on exactly once and in order (up to a stanza it refuses, which
// ends the session), and pass reads to the reader only where they end between stanzas. Each input starts from an empty
// home model.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>

#include <QHash>

#include "FuzzSession.h"
#include "link/QXmppClientAdapter.h"
#include "link/StanzaReadGate.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "platform/XmlDocument.h"
#include "support/ArrivingDevice.h"

namespace {
using namespace FuzzSession;

// One connection's bytes: the header in a read of its own (as the service sends it, before any
// stanza), then `body` in reads of the given sizes (the last read takes the rest).
void stream(const QByteArray& body, const std::vector<int>& readSizes) {
    ArrivingDevice device;
    QByteArray handedOn; // every byte the gate let out, in order
    bool headerRead = false;
    StanzaReadGate gate(&device, [&] {
        const QByteArray read = device.readAll();
        if (!endsBetweenStanzas(read))
            std::abort(); // the reader would get part of a stanza (or of a character)
        handedOn += read;
        if (!headerRead) {
            headerRead = true;
            return;
        }
        // What the XMPP library's reader would make of whole stanzas: each IQ from another
        // entity reaches the link with its last child element.
        const XmlDocument stanzas = XmlDocument::parseFragment(read);
        for (xmlNodePtr stanza : XmlDocument::childElements(stanzas.root(), "iq")) {
            const QString from = XmlDocument::attribute(stanza, "from").value_or(QString());
            if (from != ownJid)
                XMPPManager::sharedManager()->xmppClientReceivedIq(XmlDocument::lastChildElement(stanza), from);
        }
    });
    gate.setClaim(
        [](const StanzaBoundaryScanner::Stanza& stanza) { return QXmppClientAdapter::isClaimedSiteIq(stanza, ownJid); },
        [&](const QByteArray& bytes, const StanzaBoundaryScanner::Stanza& stanza) {
            handedOn += bytes;
            deliver(bytes, QString::fromUtf8(stanza.from));
        });

    // A stanza the phone will not read (nested too deep, grown too large) is passed over and
    // handed on to nobody: from then on the bytes handed on are no longer the bytes sent.
    bool skipped = false;
    QObject::connect(&gate, &StanzaReadGate::stanzaSkipped, [&] { skipped = true; });

    device.arrive(streamHeader);
    qsizetype at = 0;
    for (int size : readSizes) {
        if (at >= body.size())
            break;
        device.arrive(body.mid(at, size));
        at += size;
    }
    if (at < body.size())
        device.arrive(body.mid(at));
    const QByteArray sent = streamHeader + body;
    if (skipped)
        return;
    // Bytes that are no stream are refused: the session ends there and the gate drops the rest,
    // so what it handed on before is all that has to match.
    if (gate.refused()) {
        if (!sent.startsWith(handedOn))
            std::abort();
        return;
    }
    // Whatever the gate still holds back is unread, never lost or repeated.
    handedOn += device.readAll();
    if (handedOn != sent)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzSession::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    XMPPManager* manager = FuzzSession::freshManager();

    const XmlDocument payloads = XmlDocument::parseFragment(bytes);
    for (int round = 0; round < 2; ++round) {
        for (xmlNodePtr payload : XmlDocument::childElements(payloads.root()))
            manager->processMessageFrom(payload, site);
    }
    manager->processMessageFrom(nullptr, site);

    const QByteArray body =
        "<iq type='set' id='r1' from='" + site.toUtf8() + "' to='" + ownJid.toUtf8() + "'>" + bytes + "</iq>";
    stream(body, {int(body.size())});
    // Reads mostly short (a byte to a few bytes: characters and tags cut anywhere), some longer.
    std::minstd_rand random(qHash(bytes));
    std::vector<int> readSizes;
    for (qsizetype total = 0; total < body.size();) {
        const int size = random() % 4 == 0 ? 1 + int(random() % 256) : 1 + int(random() % 6);
        readSizes.push_back(size);
        total += size;
    }
    stream(body, readSizes);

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
