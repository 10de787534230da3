#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

// Named notifications inside the process. Observers register for a name from any sender and are
// called synchronously, in registration order, on the posting (main) thread. The object is
// informational: the poster, or nullptr.
class NotificationCenter {
public:
    struct Notification {
        QString name;
        const void* object = nullptr;
    };
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    void addObserver(const void* observer, const QString& name, Handler handler);
    // Removes every registration of the observer, or only those for one name.
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const QString& name);

    void postNotification(const QString& name, const void* object = nullptr);

    int observerCount(const QString& name) const;
    // How many notifications were posted so far: what was read before and is still the same
    // count is still current (every change of the model is announced).
    std::uint64_t postCount() const { return m_postCount; }

private:
    struct Registration {
        std::uint64_t id;
        const void* observer;
        QString name;
        Handler handler;
    };
    std::vector<Registration> m_registrations;
    std::uint64_t m_nextId = 1;
    std::uint64_t m_postCount = 0;
};
