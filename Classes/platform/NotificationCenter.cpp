#include "platform/NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* observer, const QString& name, Handler handler) {
    m_registrations.push_back({m_nextId++, observer, name, std::move(handler)});
}

void NotificationCenter::removeObserver(const void* observer) {
    std::erase_if(m_registrations, [observer](const Registration& r) { return r.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const QString& name) {
    std::erase_if(m_registrations, [&](const Registration& r) { return r.observer == observer && r.name == name; });
}

void NotificationCenter::postNotification(const QString& name, const void* object) {
    ++m_postCount;
    // Handlers may add or remove observers (a screen that reloads may unregister another), so
    // deliver to the registrations present at posting time that are still registered when their
    // turn comes.
    std::vector<std::uint64_t> ids;
    for (const Registration& r : m_registrations) {
        if (r.name == name)
            ids.push_back(r.id);
    }
    const Notification notification{name, object};
    for (std::uint64_t id : ids) {
        auto it = std::find_if(m_registrations.begin(), m_registrations.end(),
                               [id](const Registration& r) { return r.id == id; });
        if (it == m_registrations.end())
            continue;
        Handler handler = it->handler; // the registration may vanish while it runs
        handler(notification);
    }
}

int NotificationCenter::observerCount(const QString& name) const {
    return int(std::count_if(m_registrations.begin(), m_registrations.end(),
                             [&](const Registration& r) { return r.name == name; }));
}
