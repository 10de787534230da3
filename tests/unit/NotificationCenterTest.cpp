#include <gtest/gtest.h>

#include "platform/NotificationCenter.h"

TEST(NotificationCenter, DeliversByNameFromAnySenderSynchronously) {
    NotificationCenter center;
    int observer = 0;
    std::vector<const void*> objects;
    center.addObserver(&observer, QStringLiteral("model_updated"),
                       [&](const NotificationCenter::Notification& n) { objects.push_back(n.object); });
    int senderA = 0, senderB = 0;
    center.postNotification(QStringLiteral("model_updated"), &senderA);
    center.postNotification(QStringLiteral("view_refresh"), &senderA);
    center.postNotification(QStringLiteral("model_updated"), &senderB);
    center.postNotification(QStringLiteral("model_updated"));
    EXPECT_EQ(objects, (std::vector<const void*>{&senderA, &senderB, nullptr}));
}

TEST(NotificationCenter, RemovedObserversHearNothing) {
    NotificationCenter center;
    int a = 0, b = 0, callsA = 0, callsB = 0;
    center.addObserver(&a, QStringLiteral("x"), [&](const auto&) { ++callsA; });
    center.addObserver(&a, QStringLiteral("y"), [&](const auto&) { ++callsA; });
    center.addObserver(&b, QStringLiteral("x"), [&](const auto&) { ++callsB; });
    // Drops a from "x" only: the "y" post below still reaches it, which is its single call.
    center.removeObserver(&a, QStringLiteral("x"));
    center.postNotification(QStringLiteral("x"));
    center.postNotification(QStringLiteral("y"));
    // Without a name, every remaining registration of a goes.
    center.removeObserver(&a);
    center.postNotification(QStringLiteral("y"));
    EXPECT_EQ(callsA, 1);
    EXPECT_EQ(callsB, 1);
}

TEST(NotificationCenter, AnObserverRemovedDuringDeliveryIsNotCalled) {
    NotificationCenter center;
    int first = 0, second = 0, secondCalls = 0;
    // Depends on delivery in order of registration: this handler has to run before the one it
    // removes.
    center.addObserver(&first, QStringLiteral("x"), [&](const auto&) { center.removeObserver(&second); });
    center.addObserver(&second, QStringLiteral("x"), [&](const auto&) { ++secondCalls; });
    // An observer that removes itself while running must not break the delivery either.
    center.addObserver(&first, QStringLiteral("x"), [&](const auto&) { center.removeObserver(&first); });
    center.postNotification(QStringLiteral("x"));
    EXPECT_EQ(secondCalls, 0);
    // Zero shows that both handlers of first ran, since one removes second and the other removes
    // first with its two registrations.
    EXPECT_EQ(center.observerCount(QStringLiteral("x")), 0);
}
