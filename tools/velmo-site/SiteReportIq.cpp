/*
 * Serializes a report held as a libxml2 tree into an outgoing IQ of type set. The constructor
 * fixes addressee and id; when QXmpp writes the stanza, the payload's root is replayed node by
 * node into its stream writer.
 */
#include "SiteReportIq.h"

#include <QXmlStreamWriter>

#include <QXmppUtils.h>

namespace {
QString fromXml(const xmlChar* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// Recurses one call per nesting level. CDATA comes out as ordinary escaped text, comments and
// other node kinds are dropped, and elements go out under their local name without a prefix.
void writeNode(QXmlStreamWriter* writer, const xmlNode* node) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        writer->writeCharacters(fromXml(node->content));
        return;
    }
    if (node->type != XML_ELEMENT_NODE)
        return;
    writer->writeStartElement(fromXml(node->name));
    for (const auto& [name, value] : XmlDocument::attributes(node))
        writer->writeAttribute(name, value);
    for (const xmlNode* child = node->children; child; child = child->next)
        writeNode(writer, child);
    writer->writeEndElement();
}
} // namespace

SiteReportIq::SiteReportIq(const QString& to, std::shared_ptr<const XmlDocument> payload)
    : QXmppIq(QXmppIq::Set)
    , m_payload(std::move(payload)) {
    setTo(to);
    // Phones never read the id, but the service wants one on every IQ.
    setId(QXmppUtils::generateStanzaHash());
}

void SiteReportIq::toXmlElementFromChild(QXmlStreamWriter* writer) const {
    if (m_payload && m_payload->root())
        writeNode(writer, m_payload->root());
}
