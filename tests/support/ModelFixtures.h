#pragma once

#include <memory>
#include <ostream>

#include <QDateTime>
#include <QString>

#include "model/Device.h"
#include "model/Snapshot.h"
#include "model/Tivo.h"
#include "model/Trigger.h"

// Builders for model tests: records from XML text as a site would write them, and event records.
namespace ModelFixtures {
std::shared_ptr<Device> device(const char* xml);
template <typename Kind> std::shared_ptr<Kind> deviceOf(const char* xml) {
    return std::dynamic_pointer_cast<Kind>(device(xml));
}
std::shared_ptr<Snapshot> snapshot(const char* xml);
std::shared_ptr<Trigger> trigger(const char* xml);

// A point in time on 14 December 2026, local time ("10:00", "09:30").
QDateTime at(const char* time);
// An event record of type `t` with the value `v` (omitted when null) dated `time` (undated when null).
EventRecord event(const char* t, const char* v, const char* time);
// A JPEG of one colour, as a camera sends its photos.
QByteArray jpeg(int width, int height, Qt::GlobalColor colour = Qt::red);
// Entries of a recorder's listing: a recording with its title (and episode when given), and a
// folder with its title and the entries inside it.
ShowRecord recording(const char* title, const char* episode = nullptr);
ShowRecord folder(const char* title, const ShowList& children);
} // namespace ModelFixtures

// Readable texts in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
