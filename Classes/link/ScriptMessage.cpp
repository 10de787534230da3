/*
 * Builds script requests in layers: iq() sets the language on the base envelope, withScript() adds
 * the text, and the three object variants forward to it.
 */
#include "link/ScriptMessage.h"

XmlDocument ScriptMessage::iq() {
    // The qualifier matters: a plain iq() here would call itself without end.
    XmlDocument envelope = VelmoMessage::iq();
    setLanguage(envelope, "lua");
    return envelope;
}

XmlDocument ScriptMessage::withScript(const QString& script) {
    XmlDocument envelope = iq();
    setScript(envelope, script);
    return envelope;
}

XmlDocument ScriptMessage::iqForDeviceScript(const std::shared_ptr<Device>&, const QString& script) {
    return withScript(script);
}

XmlDocument ScriptMessage::iqForSnapshotScript(const std::shared_ptr<Snapshot>&, const QString& script) {
    return withScript(script);
}

XmlDocument ScriptMessage::iqForTriggerScript(const std::shared_ptr<Trigger>&, const QString& script) {
    return withScript(script);
}
