/*
 * Parses the script envelope from its template and reads or changes the libxml2 tree in place; the
 * script accessors go through query(), so an envelope without that element reads as empty and is
 * left unchanged by the setters.
 */
#include "link/VelmoMessage.h"

namespace {
const xmlChar* xml(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}
} // namespace

XmlDocument VelmoMessage::iq() {
    return XmlDocument::parse(QByteArray(templateText));
}

xmlNodePtr VelmoMessage::query(const XmlDocument& iq) {
    return XmlDocument::lastChildElement(iq.root(), "query");
}

QString VelmoMessage::script(const XmlDocument& iq) {
    return XmlDocument::textContent(query(iq));
}

QString VelmoMessage::to(const XmlDocument& iq) {
    return XmlDocument::attribute(iq.root(), "to").value_or(QString());
}

void VelmoMessage::setLanguage(const XmlDocument& iq, const char* language) {
    if (xmlNodePtr element = query(iq))
        xmlSetProp(element, xml("language"), xml(language));
}

void VelmoMessage::setScript(const XmlDocument& iq, const QString& text) {
    xmlNodePtr element = query(iq);
    if (!element)
        return;
    const QByteArray utf8 = text.toUtf8();
    // xmlNodeSetContent would read entity references in the text; a text node keeps it as is.
    xmlNodeSetContent(element, nullptr);
    // The length counts UTF-8 bytes, not characters ("é" is 2), and libxml2 copies them, so `utf8`
    // may end with this call.
    xmlAddChild(element, xmlNewTextLen(xml(utf8.constData()), int(utf8.size())));
}
