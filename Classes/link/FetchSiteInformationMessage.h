#pragma once

#include "link/VelmoMessage.h"

// The environment request sent once to every new roster resource: asks the site to report its
// devices, snapshots and triggers to this phone's full address.
class FetchSiteInformationMessage : public VelmoMessage {
public:
    FetchSiteInformationMessage() = delete;

    // Uses the connection manager's own full address (myJid).
    static XmlDocument iq();
    static XmlDocument iqForJid(const QString& ownJid);
};
