#pragma once

#include <QDateTime>
#include <QList>

#include "support/HandDrivenPositionSource.h"
#include "support/TestEnvironment.h"

// Base fixture of the tests of the phone's location reporting: this phone's identifier, a fresh
// location manager, and location clients driven by hand on request, with `now` the clock the
// reporter paces by. The tests add how they read what was sent.
class LocationReportingTest : public TestEnvironment {
protected:
    void SetUp() override;
    void TearDown() override;

    // Location clients are hand-driven; `now` is the clock the reporter paces by.
    void useHandDrivenClients();
    HandDrivenPositionSource* client() const { return clients.isEmpty() ? nullptr : clients.last(); }
    static void setReporting(bool on);

    QList<HandDrivenPositionSource*> clients;
    QDateTime now = QDateTime(QDate(2010, 6, 1), QTime(12, 0), Qt::UTC);
};
