/*
 * Counts how often a small local type is constructed, to show that SharedInstance creates it once,
 * returns that same object afterwards, and creates another after a reset.
 */
#include <gtest/gtest.h>

#include "platform/SharedInstance.h"

namespace {
struct Service {
    static inline int created = 0;
    Service() { ++created; }
};
} // namespace

TEST(SharedInstance, CreatesOnFirstUseAndAlwaysAnswersTheSameInstance) {
    Service::created = 0;
    Service* first = SharedInstance<Service>::get();
    EXPECT_EQ(SharedInstance<Service>::get(), first);
    EXPECT_EQ(Service::created, 1);
    SharedInstance<Service>::resetForTesting();
    SharedInstance<Service>::get();
    EXPECT_EQ(Service::created, 2);
    SharedInstance<Service>::resetForTesting();
}
