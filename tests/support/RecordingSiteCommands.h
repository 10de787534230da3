#pragma once

#include <iosfwd>

#include <QList>
#include <QString>
#include <QStringList>

#include "model/SiteCommandSender.h"

// The model's SiteCommandSender for tests that check what the model and the screens send rather
// than where it goes: records every call in order and sends nothing. It is the model's sender from
// its construction on and puts back the sender it replaced when destroyed.
//
// The connection manager makes itself the model's sender again whenever XMPPManager::sharedManager()
// is called; reading the recorder then fails the test, as the calls since have gone to the manager.
class RecordingSiteCommands final : public SiteCommandSender {
public:
    enum class Kind { Device, Snapshot, Trigger, Broadcast, History };

    struct Request {
        Kind kind = Kind::Device;
        // The identifier of the device, snapshot or trigger; empty for a broadcast and for a
        // device's command sent without a device (the phone itself).
        QString target;
        // Empty for a history request, which names no script.
        QString script;
        // As the caller gave it for a device's command; Never for the other kinds, which carry no
        // rule of their own.
        Merge merge = Merge::Never;

        bool operator==(const Request& other) const;
        // How a failed expectation shows it: "device cam-1 velmo:fetchPhotoListForCamera("cam-1") mergeable".
        friend void PrintTo(const Request& request, std::ostream* out);
    };

    RecordingSiteCommands();
    ~RecordingSiteCommands() override;
    RecordingSiteCommands(const RecordingSiteCommands&) = delete;
    RecordingSiteCommands& operator=(const RecordingSiteCommands&) = delete;

    // Every call so far, in order.
    QList<Request> requests() const;
    // The scripts among them that start with `prefix` (for example "velmo:fetchPhoto").
    QStringList scripts(const QString& prefix) const;
    // Forgets what was recorded.
    void clear();

    void sendCommandForDevice(const QString& script, const std::shared_ptr<Device>& device,
                              Merge merge = Merge::Never) override;
    void sendCommandForSnapshot(const QString& script, const std::shared_ptr<Snapshot>& snapshot) override;
    void sendCommandForTrigger(const QString& script, const std::shared_ptr<Trigger>& trigger) override;
    void broadcastCommand(const QString& script) override;
    void fetchEventsForDevice(const std::shared_ptr<Device>& device) override;

private:
    // Fails the test when another sender has taken the recorder's place.
    void expectInstalled() const;

    SiteCommandSender* m_previous = nullptr;
    QList<Request> m_requests;
};
