#pragma once

#include <memory>

#include <QString>

class Device;
class Snapshot;
class Trigger;

// How the model and the screens reach the sites: a script for the site of a device, snapshot or
// trigger, a script for every site, or a device's history. The connection manager implements it
// and decides where each request goes; the model only says what to send.
class SiteCommandSender {
public:
    // Whether a queued request may be merged with an identical one (same target, same script)
    // that is still waiting. User commands never are; what the phone asks by itself (histories,
    // photo lists, photos) is, and it waits behind the user's commands.
    enum class Merge { Never, WithIdenticalWaiting };

    // Days of history a device's history request asks for, today included.
    static constexpr int historyDays = 10;

    virtual ~SiteCommandSender() = default;

    // Without a device the phone itself stands in.
    virtual void sendCommandForDevice(const QString& script, const std::shared_ptr<Device>& device,
                                      Merge merge = Merge::Never) = 0;
    virtual void sendCommandForSnapshot(const QString& script, const std::shared_ptr<Snapshot>& snapshot) = 0;
    virtual void sendCommandForTrigger(const QString& script, const std::shared_ptr<Trigger>& trigger) = 0;
    virtual void broadcastCommand(const QString& script) = 0;
    // Asks the device's site for its events of the last historyDays days.
    virtual void fetchEventsForDevice(const std::shared_ptr<Device>& device) = 0;
    // Whether a mergeable request of the device with this script still waits to leave (for any of
    // its targets): it has not reached a site yet, so no answer can be due.
    virtual bool isWaitingToLeave(const QString& script, const std::shared_ptr<Device>& device) const {
        (void)script;
        (void)device;
        return false;
    }
};
