#pragma once

#include <functional>

#include <QList>
#include <QString>

// Address book files that are there but cannot be read whole, as the address book and the contact
// card meet them: each makes the book at a path damaged in its own way.
namespace DamagedAddressBooks {
struct Case {
    const char* what;
    // Puts the damaged book at `path` (its folder exists); false when it could not.
    std::function<bool(const QString& path)> make;
    // Nobody can open it, not even root (the tests run as root, so permissions stop nobody).
    bool unopenable = false;
};
QList<Case> cases();
} // namespace DamagedAddressBooks
