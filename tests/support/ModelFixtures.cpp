/*
 * Builds model objects and records for tests. Devices, snapshots and triggers go through the
 * model's own XML factories, so a test exercises the real parsing; events and listing entries are
 * filled in key by key.
 */
#include "support/ModelFixtures.h"

#include <QBuffer>
#include <QImage>

#include "platform/XmlDocument.h"

namespace ModelFixtures {
std::shared_ptr<Device> device(const char* xml) {
    const XmlDocument document = XmlDocument::parse(xml);
    return Device::deviceForXmlElement(document.root());
}

std::shared_ptr<Snapshot> snapshot(const char* xml) {
    const XmlDocument document = XmlDocument::parse(xml);
    return Snapshot::snapshotForXmlElement(document.root());
}

std::shared_ptr<Trigger> trigger(const char* xml) {
    const XmlDocument document = XmlDocument::parse(xml);
    return Trigger::triggerForXmlElement(document.root());
}

QDateTime at(const char* time) {
    // Text that does not parse as hh:mm gives an invalid time, which QDateTime replaces with
    // midnight.
    return QDateTime(QDate(2026, 12, 14), QTime::fromString(QString::fromLatin1(time), QStringLiteral("hh:mm")));
}

// A null argument leaves its key out instead of storing an empty value: with a null `v` and
// "10:00", the record holds only `t` and `date`.
EventRecord event(const char* t, const char* v, const char* time) {
    EventRecord record;
    record.insert(QStringLiteral("t"), QString::fromUtf8(t));
    if (v)
        record.insert(QStringLiteral("v"), QString::fromUtf8(v));
    if (time)
        record.insert(QStringLiteral("date"), at(time));
    return record;
}

// JPEG is lossy, so decoded pixels may differ slightly from `colour`.
QByteArray jpeg(int width, int height, Qt::GlobalColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

ShowRecord recording(const char* title, const char* episode) {
    ShowRecord show;
    show.insert(QStringLiteral("title"), QString::fromUtf8(title));
    if (episode)
        show.insert(QStringLiteral("episode"), QString::fromUtf8(episode));
    return show;
}

// An empty `children` list still adds the key, which recording() never does.
ShowRecord folder(const char* title, const ShowList& children) {
    QVariantList list;
    for (const ShowRecord& child : children)
        list.append(child);
    ShowRecord show;
    show.insert(QStringLiteral("title"), QString::fromUtf8(title));
    show.insert(QStringLiteral("children"), list);
    return show;
}
} // namespace ModelFixtures
