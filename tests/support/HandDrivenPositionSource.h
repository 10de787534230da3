#pragma once

#include <QGeoPositionInfoSource>

// A location client the test drives by hand: positions and failures arrive when the test says.
class HandDrivenPositionSource : public QGeoPositionInfoSource {
public:
    explicit HandDrivenPositionSource(QObject* parent);

    bool running = false;

    void deliver(double latitude, double longitude);
    void fail(Error error);

    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override { running = true; }
    void stopUpdates() override { running = false; }
    void requestUpdate(int) override {}
};
