#pragma once

#include <memory>

#include <QString>

#include "link/VelmoMessage.h"

class Device;
class Snapshot;
class Trigger;

// A script request: the envelope with language "lua" and one command as the query's text.
class ScriptMessage : public VelmoMessage {
public:
    ScriptMessage() = delete;

    // The base envelope whose query has language "lua".
    static XmlDocument iq();
    // The object arguments are not used: sites find the object from the script.
    static XmlDocument iqForDeviceScript(const std::shared_ptr<Device>& device, const QString& script);
    static XmlDocument iqForSnapshotScript(const std::shared_ptr<Snapshot>& snapshot, const QString& script);
    static XmlDocument iqForTriggerScript(const std::shared_ptr<Trigger>& trigger, const QString& script);

private:
    static XmlDocument withScript(const QString& script);
};
