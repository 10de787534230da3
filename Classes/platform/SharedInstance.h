#pragma once

#include <mutex>

// The single-instance pattern of the shared services: the instance is created on first use
// under a lock held for the class and is never destroyed during the run. Copying is not
// possible (services delete their copy operations), so "copying" it can only hand out the
// same instance.
//
// Usage: `static Foo* sharedManager() { return SharedInstance<Foo>::get(); }`
template <typename T> class SharedInstance {
public:
    static T* get() {
        std::lock_guard<std::mutex> lock(mutex());
        if (!slot())
            slot() = new T();
        return slot();
    }

    // Test support: drops the instance so the next get() builds a fresh one.
    static void resetForTesting() {
        T* old = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex());
            old = slot();
            slot() = nullptr;
        }
        delete old;
    }

private:
    static T*& slot() {
        static T* instance = nullptr;
        return instance;
    }
    static std::mutex& mutex() {
        static std::mutex classLock;
        return classLock;
    }
};
