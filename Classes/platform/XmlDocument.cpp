/*
 * Turns untrusted bytes into an owned libxml2 tree and reads names, attributes, children and text
 * out of it as Qt values. Both parse entry points meet in parseWithLimit(), which checks the size,
 * parses, refuses declared entities and hands the tree to adopt(). The static helpers take bare
 * node pointers that they neither own nor free, so the XmlDocument must outlive their use. Strings
 * that libxml2 allocates are copied into QString and released at once.
 */
#include "platform/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

namespace {
// No network, no DTD loading or validation, entities left as references, no error output on
// stderr (errors are reported through the error text).
constexpr int safeOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;

// libxml2 strings come from its own allocator, so they must go back through xmlFree rather than
// delete.
struct XmlCharFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, XmlCharFree>;

// Copies the bytes, so the source may be freed afterwards; a null pointer becomes a null QString.
QString fromXml(const xmlChar* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// Each failure returns a null document and fills `error` when given. Success leaves `error`
// untouched, so a caller should test isNull() and not the text.
XmlDocument parseWithLimit(const QByteArray& xml, QString* error, qsizetype sizeLimit) {
    if (xml.size() > sizeLimit) {
        if (error)
            *error = QStringLiteral("document larger than %1 bytes").arg(sizeLimit);
        return {};
    }
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) {
        if (error)
            *error = QStringLiteral("out of memory");
        return {};
    }
    // The explicit "UTF-8" overrides any encoding the document declares. The length is narrowed to
    // int, so sizeLimit has to stay within int's range. With XML_PARSE_NOCDATA, CDATA sections
    // arrive as ordinary text nodes.
    xmlDocPtr document = xmlCtxtReadMemory(context, xml.constData(), int(xml.size()), nullptr, "UTF-8", safeOptions);
    if (!document && error) {
        // The error record belongs to the context, so its message is copied before the context is
        // freed. The tree does not depend on the context and outlives it.
        const xmlError* last = xmlCtxtGetLastError(context);
        *error = last && last->message ? QString::fromUtf8(last->message).trimmed() : QStringLiteral("not well-formed");
    }
    xmlFreeParserCtxt(context);
    // Entity references left in the tree would still be expanded by libxml2's content getters,
    // so a document that declares entities of its own is refused outright. Predefined entities
    // and character references are not affected.
    if (document && document->intSubset && (document->intSubset->entities || document->intSubset->pentities)) {
        // No XmlDocument owns the tree yet, so it is freed by hand; clearing the pointer makes
        // adopt() below return a null document.
        xmlFreeDoc(document);
        document = nullptr;
        if (error)
            *error = QStringLiteral("documents that declare entities are not accepted");
    }
    return XmlDocument::adopt(document);
}
} // namespace

XmlDocument XmlDocument::parse(const QByteArray& xml, QString* error, qsizetype sizeLimit) {
    return parseWithLimit(xml, error, sizeLimit);
}

XmlDocument XmlDocument::parseFragment(const QByteArray& xml, QString* error, qsizetype sizeLimit) {
    // Checked here first so that an oversized fragment is never copied, and so that the error
    // names the caller's own limit.
    if (xml.size() > sizeLimit) {
        if (error)
            *error = QStringLiteral("document larger than %1 bytes").arg(sizeLimit);
        return {};
    }
    // A leading XML declaration cannot stand inside the wrapper.
    QByteArray body = xml;
    // For `<?xml version="1.0"?><a/>` the body becomes `<a/>`. A declaration with no closing "?>"
    // leaves an empty body, which still parses, as a wrapper without children.
    if (body.trimmed().startsWith("<?xml")) {
        const qsizetype end = body.indexOf("?>");
        body = end < 0 ? QByteArray() : body.mid(end + 2);
    }
    // The two wrapper tags add 10 + 11 = 21 bytes; the extra 32 keeps a fragment of exactly
    // sizeLimit bytes acceptable.
    return parseWithLimit("<fragment>" + body + "</fragment>", error, sizeLimit + 32);
}

XmlDocument XmlDocument::adopt(xmlDocPtr document) {
    XmlDocument result;
    result.m_document.reset(document);
    return result;
}

xmlNodePtr XmlDocument::root() const {
    return m_document ? xmlDocGetRootElement(m_document.get()) : nullptr;
}

// A null node stands for the root. The dump is neither indented nor reformatted and carries no XML
// declaration; its bytes are copied out before the buffer is freed.
QByteArray XmlDocument::toByteArray(xmlNodePtr node) const {
    if (!m_document)
        return {};
    if (!node)
        node = root();
    if (!node)
        return {};
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, m_document.get(), node, 0, 0);
    QByteArray result(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return result;
}

QString XmlDocument::name(const xmlNode* element) {
    return element ? fromXml(element->name) : QString();
}

bool XmlDocument::hasAttribute(const xmlNode* element, const char* name) {
    return element && xmlHasProp(element, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

// Absent and empty attributes look the same here; attribute() tells them apart.
QString XmlDocument::attributeText(const xmlNode* element, const char* name) {
    return attribute(element, name).value_or(QString());
}

std::optional<QString> XmlDocument::attribute(const xmlNode* element, const char* name) {
    if (!element || element->type != XML_ELEMENT_NODE)
        return std::nullopt;
    XmlText value(xmlGetProp(element, reinterpret_cast<const xmlChar*>(name)));
    if (!value)
        return std::nullopt;
    return fromXml(value.get());
}

std::vector<std::pair<QString, QString>> XmlDocument::attributes(const xmlNode* element) {
    std::vector<std::pair<QString, QString>> result;
    if (!element || element->type != XML_ELEMENT_NODE)
        return result;
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        // The last argument, 1, puts the text of entity references into the value. An attribute
        // written as `a=""` may have no child nodes, so a null result counts as an empty value.
        XmlText value(xmlNodeListGetString(element->doc, attribute->children, 1));
        result.emplace_back(fromXml(attribute->name), value ? fromXml(value.get()) : QString());
    }
    return result;
}

// Looks at direct children only and skips text and comments; a null name matches every element.
std::vector<xmlNodePtr> XmlDocument::childElements(const xmlNode* element, const char* name) {
    std::vector<xmlNodePtr> result;
    if (!element)
        return result;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (name && xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(name)) != 0)
            continue;
        result.push_back(child);
    }
    return result;
}

xmlNodePtr XmlDocument::lastChildElement(const xmlNode* element, const char* name) {
    if (!element)
        return nullptr;
    // Walks backwards from the last child, so the first match is the answer.
    for (xmlNodePtr child = element->last; child; child = child->prev) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (!name || xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(name)) == 0)
            return child;
    }
    return nullptr;
}

QString XmlDocument::textContent(const xmlNode* node) {
    if (!node)
        return {};
    // Gathers the text of all descendants in order: `<a>x<b>y</b></a>` gives "xy".
    XmlText text(xmlNodeGetContent(node));
    return fromXml(text.get());
}
