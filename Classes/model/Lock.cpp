/*
 * Words the lock's state through describe(), unlocked text first, locked second.
 */
#include "model/Lock.h"

QString Lock::description() const {
    return describe(QStringLiteral("Unlocked"), QStringLiteral("Locked"));
}
