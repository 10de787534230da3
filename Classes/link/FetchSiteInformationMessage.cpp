/*
 * Takes the envelope from VelmoMessage, then sets a script made for the given address and marks
 * its language as Lua.
 */
#include "link/FetchSiteInformationMessage.h"

#include "link/XMPPManager.h"
#include "model/ScriptCommand.h"

XmlDocument FetchSiteInformationMessage::iq() {
    return iqForJid(XMPPManager::sharedManager()->myJid());
}

XmlDocument FetchSiteInformationMessage::iqForJid(const QString& ownJid) {
    XmlDocument envelope = VelmoMessage::iq();
    setScript(envelope, ScriptCommand::sendEnvironmentToJid(ownJid));
    setLanguage(envelope, "lua");
    return envelope;
}
