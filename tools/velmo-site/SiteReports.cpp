/*
 * Builds each report as a libxml2 document wrapped in an XmlDocument. A builder starts from
 * withRoot, fills the tree through addElement and setAttribute, and returns the document by value;
 * copyOf instead clones an element that already exists. Attribute values pass through
 * setAttribute, which filters them with xmlSafe, while a photo's bytes become element text through
 * base64Lines. There is no shared state, so calls may come in any order.
 */
#include "SiteReports.h"

#include "SiteDates.h"

namespace {
const xmlChar* xml(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

// Order matters because xmlSetProp overwrites an attribute of the same name: an event attribute
// may replace the device key, but "dt" is written after them, so the event's own time wins over an
// attribute called "dt".
void writeEventAttributes(xmlNodePtr element, const SiteEvent& event, const char* deviceKey) {
    if (deviceKey)
        SiteReports::setAttribute(element, QString::fromLatin1(deviceKey), event.deviceIdentifier);
    for (const auto& [name, value] : event.attributes)
        SiteReports::setAttribute(element, name, value);
    SiteReports::setAttribute(element, QStringLiteral("dt"), SiteDates::eventTime(event.when));
}
} // namespace

XmlDocument SiteReports::withRoot(const char* name) {
    xmlDocPtr document = xmlNewDoc(xml("1.0"));
    // xmlFreeDoc frees the encoding string, so the document needs a heap copy of its own; a
    // pointer to the literal would be freed with it.
    document->encoding = xmlStrdup(xml("UTF-8"));
    xmlNodePtr root = xmlNewDocNode(document, nullptr, xml(name), nullptr);
    xmlDocSetRootElement(document, root);
    return XmlDocument::adopt(document);
}

XmlDocument SiteReports::event(const SiteEvent& event) {
    XmlDocument document = withRoot("event");
    xmlNodePtr root = document.root();
    writeEventAttributes(root, event, "s");
    // An event without entries gets no "dictionary" child at all, rather than an empty one.
    if (!event.dictionary.empty()) {
        xmlNodePtr dictionary = addElement(root, "dictionary");
        for (const auto& [name, value] : event.dictionary)
            setAttribute(dictionary, name, value);
    }
    return document;
}

XmlDocument SiteReports::eventList(const QString& deviceIdentifier, const std::vector<SiteEvent>& events) {
    XmlDocument document = withRoot("es");
    setAttribute(document.root(), QStringLiteral("d"), deviceIdentifier);
    for (const SiteEvent& event : events) {
        xmlNodePtr element = addElement(document.root(), "e");
        // The null key leaves the device out of each "e", since the root already names it once in
        // "d".
        writeEventAttributes(element, event, nullptr);
        // The day list has no dictionary children; their entries travel as attributes.
        for (const auto& [name, value] : event.dictionary)
            setAttribute(element, name, value);
    }
    return document;
}

XmlDocument SiteReports::beacon(const QString& phoneIdentifier) {
    XmlDocument document = withRoot("beacon");
    setAttribute(document.root(), QStringLiteral("id"), phoneIdentifier);
    return document;
}

XmlDocument SiteReports::photoList(const QString& camera, const QStringList& photoIdentifiers) {
    XmlDocument document = withRoot("photos");
    setAttribute(document.root(), QStringLiteral("camera"), camera);
    for (const QString& identifier : photoIdentifiers)
        setAttribute(addElement(document.root(), "photo"), QStringLiteral("id"), identifier);
    return document;
}

XmlDocument SiteReports::photo(const QString& camera, const QString& identifier, const QString& date,
                               const QByteArray& jpeg) {
    XmlDocument document = withRoot("photo");
    xmlNodePtr root = document.root();
    setAttribute(root, QStringLiteral("camera"), camera);
    setAttribute(root, QStringLiteral("id"), identifier);
    setAttribute(root, QStringLiteral("date"), date);
    const QByteArray text = base64Lines(jpeg);
    // The content is appended as is, without escaping, which works because Base64 and line feeds
    // contain no markup characters. libxml2 copies the bytes, so the local buffer may go
    // afterwards.
    xmlNodeAddContentLen(root, xml(text.constData()), int(text.size()));
    return document;
}

// A null element gives an empty XmlDocument, so callers need not check before asking for a copy.
XmlDocument SiteReports::copyOf(const xmlNode* element) {
    if (!element)
        return {};
    xmlDocPtr document = xmlNewDoc(xml("1.0"));
    document->encoding = xmlStrdup(xml("UTF-8"));
    // The 1 asks for a recursive copy with attributes and children. The cast only satisfies
    // libxml2's signature; the source element is read, not changed or moved.
    xmlNodePtr copy = xmlDocCopyNode(const_cast<xmlNodePtr>(element), document, 1);
    xmlDocSetRootElement(document, copy);
    return XmlDocument::adopt(document);
}

// The returned node belongs to the parent's tree and must not be freed by the caller. With no
// namespace given, libxml2 lets the child inherit its parent's.
xmlNodePtr SiteReports::addElement(xmlNodePtr parent, const char* name) {
    return xmlNewChild(parent, nullptr, xml(name), nullptr);
}

void SiteReports::setAttribute(xmlNodePtr element, const QString& name, const QString& value) {
    // xmlSetProp stores the value as plain text; the serializer escapes it.
    xmlSetProp(element, xml(name.toUtf8().constData()), xml(xmlSafe(value).toUtf8().constData()));
}

// Works on UTF-16 units, so both halves of a surrogate pair pass and characters such as emoji
// survive. A text of "a", U+0001, "b" becomes "ab"; tab, line feed and carriage return stay.
QString SiteReports::xmlSafe(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (code < 0x20 && code != '\t' && code != '\n' && code != '\r')
            continue;
        if (code == 0xFFFE || code == 0xFFFF)
            continue;
        result.append(c);
    }
    return result;
}

QByteArray SiteReports::base64Lines(const QByteArray& bytes) {
    const QByteArray flat = bytes.toBase64();
    QByteArray result;
    // Room for one line feed per full line and one for a remainder: 100 bytes give 136 characters,
    // split into 76 and 60, so 138 with both feeds, and 139 are reserved. Empty input gives an
    // empty result without a feed.
    result.reserve(flat.size() + flat.size() / 76 + 2);
    for (qsizetype start = 0; start < flat.size(); start += 76) {
        result.append(flat.mid(start, 76));
        result.append('\n');
    }
    return result;
}
