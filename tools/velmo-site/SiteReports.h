#pragma once

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <libxml/tree.h>

#include "SiteEvent.h"
#include "platform/XmlDocument.h"

// Builds the payloads the site sends to phones: "event", "es", "beacon", "photos", "photo", and
// copies of elements it keeps ready-made ("site-information", "recordings").
class SiteReports {
public:
    static XmlDocument event(const SiteEvent& event);
    static XmlDocument eventList(const QString& deviceIdentifier, const std::vector<SiteEvent>& events);
    static XmlDocument beacon(const QString& phoneIdentifier);
    static XmlDocument photoList(const QString& camera, const QStringList& photoIdentifiers);
    static XmlDocument photo(const QString& camera, const QString& identifier, const QString& date,
                             const QByteArray& jpeg);
    // A document whose root is a deep copy of the element.
    static XmlDocument copyOf(const xmlNode* element);
    static XmlDocument withRoot(const char* name);

    static xmlNodePtr addElement(xmlNodePtr parent, const char* name);
    static void setAttribute(xmlNodePtr element, const QString& name, const QString& value);
    // Characters XML 1.0 cannot carry (most control characters) are left out, so that a report
    // never becomes unreadable because of one odd text.
    static QString xmlSafe(const QString& text);
    // Base64 in lines of 76 characters, each ended by a line feed.
    static QByteArray base64Lines(const QByteArray& bytes);
};
