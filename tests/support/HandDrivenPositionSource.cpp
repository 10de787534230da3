/*
 * Emits a position or an error as soon as the test asks, whether or not updates are running;
 * positions carry the real current UTC time.
 */
#include "support/HandDrivenPositionSource.h"

#include <QDateTime>
#include <QGeoCoordinate>

HandDrivenPositionSource::HandDrivenPositionSource(QObject* parent)
    : QGeoPositionInfoSource(parent) {}

void HandDrivenPositionSource::deliver(double latitude, double longitude) {
    emit positionUpdated(QGeoPositionInfo(QGeoCoordinate(latitude, longitude), QDateTime::currentDateTimeUtc()));
}

void HandDrivenPositionSource::fail(Error error) {
    emit QGeoPositionInfoSource::error(error);
}
