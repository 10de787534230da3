#include "link/StanzaBoundaryScanner.h"

#include <cstring>

#include <QDomDocument>
#include <QString>

#include <libxml/parser.h>

#include "platform/HtmlEntityDecoder.h"

namespace {
const char streamsNamespace[] = "http://etherx.jabber.org/streams";

bool isXmlSpace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

void ignoreError(void*, xmlErrorPtr) {}

QByteArray text(const unsigned char* chars) {
    return chars ? QByteArray(reinterpret_cast<const char*>(chars)) : QByteArray();
}

QByteArray qualified(const unsigned char* prefix, const unsigned char* localName) {
    return prefix ? text(prefix) + ':' + text(localName) : text(localName);
}

bool isAscii(const unsigned char* chars) {
    for (; chars && *chars; ++chars)
        if (*chars >= 0x80)
            return false;
    return true;
}

// Whether QXmpp's reader takes `name` as an element's (or an attribute's) name: it reads stanzas
// with Qt's DOM, whose idea of a name is older than XML's and refuses characters libxml2 reads
// (U+00B7, U+06DD). Asked of Qt's DOM itself, the way QXmpp asks it, for names beyond ASCII only:
// on ASCII the two agree.
bool domReadsName(const QByteArray& name, bool attribute) {
    const int colon = name.indexOf(':');
    const QString declaration =
        colon > 0 ? QStringLiteral(" xmlns:%1='urn:x'").arg(QString::fromUtf8(name.left(colon))) : QString();
    const QString qualifiedName = QString::fromUtf8(name);
    const QString document = attribute ? QStringLiteral("<a %1='1'%2/>").arg(qualifiedName, declaration)
                                       : QStringLiteral("<%1%2/>").arg(qualifiedName, declaration);
    QDomDocument dom;
    return dom.setContent(document, true);
}

QByteArray escapedAttribute(const QByteArray& value) {
    QByteArray escaped = value;
    return escaped.replace('&', "&amp;").replace('<', "&lt;").replace('\'', "&apos;");
}

xmlSAXHandler elementHandlers(startElementNsSAX2Func start, endElementNsSAX2Func end, charactersSAXFunc characters) {
    xmlSAXHandler handlers;
    std::memset(&handlers, 0, sizeof handlers);
    handlers.initialized = XML_SAX2_MAGIC;
    handlers.startElementNs = start;
    handlers.endElementNs = end;
    handlers.characters = characters; // CDATA sections come here too, as there is no handler of their own
    handlers.serror = ignoreError;    // errors are read from the context, never printed
    return handlers;
}
} // namespace

StanzaBoundaryScanner::StanzaBoundaryScanner() {
    reset();
}

StanzaBoundaryScanner::~StanzaBoundaryScanner() {
    if (m_parser)
        xmlFreeParserCtxt(m_parser);
}

void StanzaBoundaryScanner::reset() {
    if (m_parser)
        xmlFreeParserCtxt(m_parser);
    xmlSAXHandler handlers = elementHandlers(&StanzaBoundaryScanner::startElement, &StanzaBoundaryScanner::endElement,
                                             &StanzaBoundaryScanner::characters);
    m_parser = xmlCreatePushParserCtxt(&handlers, this, nullptr, 0, nullptr);
    // The stream is UTF-8 whatever it declares; no DTD, no network, no entity expansion.
    if (m_parser)
        xmlCtxtUseOptions(m_parser, XML_PARSE_IGNORE_ENC | XML_PARSE_NONET | XML_PARSE_NOWARNING);
    m_depth = 0;
    m_sawHeader = false;
    m_unreadable = m_parser == nullptr;
    m_tooDeep = false;
    m_refusedName = false;
    m_offset = 0;
    m_read = 0;
    m_trailingSpace = 0;
    m_lastBoundary = 0;
    m_current = Stanza();
    m_completed.clear();
}

void StanzaBoundaryScanner::continueStream(qint64 position) {
    const QByteArray header = m_header;
    reset();
    if (m_unreadable || header.isEmpty()) {
        m_unreadable = true;
        return;
    }
    // A new parser reads the header again, as if the stream had only just begun; its bytes are
    // not counted: what follows is counted from `position` on.
    m_offset = position - header.size();
    xmlParseChunk(m_parser, header.constData(), int(header.size()), 0);
    m_read = position;
    m_lastBoundary = position;
    m_completed.clear();
    if (!m_parser->wellFormed || m_depth != 1)
        m_unreadable = true;
}

std::vector<StanzaBoundaryScanner::Stanza> StanzaBoundaryScanner::takeCompleted() {
    std::vector<Stanza> completed;
    completed.swap(m_completed);
    return completed;
}

bool StanzaBoundaryScanner::read(const char* data, qsizetype size) {
    if (m_unreadable)
        return false;
    if (size <= 0)
        return betweenStanzas();

    qsizetype space = 0;
    while (space < size && isXmlSpace(data[size - 1 - space]))
        ++space;
    m_trailingSpace = space == size ? m_trailingSpace + size : space;
    m_read += size;

    // libxml2 takes an int length; a read is never near that, but stay correct if it were.
    for (qsizetype offset = 0; offset < size && !m_unreadable;) {
        const int chunk = int(qMin<qsizetype>(size - offset, 1 << 30));
        xmlParseChunk(m_parser, data + offset, chunk, 0);
        offset += chunk;
        if (!m_parser->wellFormed || m_parser->instate == XML_PARSER_EOF)
            m_unreadable = true;
    }
    if (m_unreadable || !betweenStanzas())
        return false;
    m_lastBoundary = m_read;
    return true;
}

bool StanzaBoundaryScanner::betweenStanzas() const {
    if (!m_sawHeader || m_depth > 1)
        return false;
    // Inside a CDATA section or a half-read token the parser is in another state.
    if (m_parser->instate != XML_PARSER_CONTENT && m_parser->instate != XML_PARSER_EPILOG)
        return false;
    // The parser holds back what it cannot finish yet; only whitespace may be held back here.
    const long consumed = xmlByteConsumed(m_parser);
    return consumed >= 0 && m_read - (consumed + m_offset) <= m_trailingSpace;
}

void StanzaBoundaryScanner::startElement(void* context, const unsigned char* localName, const unsigned char* prefix,
                                         const unsigned char* uri, int namespaceCount, const unsigned char** namespaces,
                                         int attributeCount, int, const unsigned char** attributes) {
    auto* self = static_cast<StanzaBoundaryScanner*>(context);
    const bool header = std::strcmp(reinterpret_cast<const char*>(localName), "stream") == 0 && uri &&
                        std::strcmp(reinterpret_cast<const char*>(uri), streamsNamespace) == 0;
    if (header) {
        self->m_depth = 1;
        self->m_sawHeader = true;
        // The parser stands on the header's closing '>' while it reports the header.
        self->m_lastBoundary = xmlByteConsumed(self->m_parser) + 1 + self->m_offset;
        // What continueStream() reads in its place: the element and the namespaces it declares.
        QByteArray kept = '<' + qualified(prefix, localName);
        for (int i = 0; i < namespaceCount; ++i) {
            const unsigned char* declared = namespaces[2 * i];
            kept += " xmlns" + (declared ? ':' + text(declared) : QByteArray()) + "='" +
                    escapedAttribute(text(namespaces[2 * i + 1])) + '\'';
        }
        self->m_header = kept + '>';
    } else if (self->m_depth >= 1 &&
               !self->namesReadable(localName, prefix, namespaceCount, namespaces, attributeCount, attributes)) {
        self->m_refusedName = true;
        self->m_unreadable = true;
        xmlStopParser(self->m_parser);
    } else if (self->m_depth == 0) {
        self->m_unreadable = true; // a stanza outside any stream
        xmlStopParser(self->m_parser);
    } else if (++self->m_depth > maximumDepth) {
        self->m_tooDeep = true;
        self->m_unreadable = true;
        xmlStopParser(self->m_parser);
    } else if (self->m_depth == 2) {
        Stanza& stanza = self->m_current;
        stanza = Stanza();
        stanza.begin = self->m_lastBoundary;
        stanza.name = text(localName);
        stanza.namespaceUri = text(uri);
        // Five pointers per attribute: local name, prefix, namespace, value start, value end.
        for (int i = 0; i < attributeCount; ++i) {
            const unsigned char** attribute = attributes + 5 * i;
            if (attribute[1])
                continue; // prefixed: not one of the stanza's own attributes
            QByteArray value(reinterpret_cast<const char*>(attribute[3]), int(attribute[4] - attribute[3]));
            // libxml2 hands attribute values over as written: "Home &#38; Garden" is the
            // resource "Home & Garden". (A value it read is well-formed: only the predefined
            // entities and character references can stand in it.)
            if (value.contains('&'))
                value = HtmlEntityDecoder::decode(QString::fromUtf8(value)).toUtf8();
            const QByteArray name = text(attribute[0]);
            if (name == "from")
                stanza.from = value;
            else if (name == "type")
                stanza.type = value;
            else if (name == "id")
                stanza.id = value;
        }
    } else if (self->m_depth == 3) {
        self->m_current.payloadNamespace = text(uri);
    }
}

void StanzaBoundaryScanner::endElement(void* context, const unsigned char*, const unsigned char*,
                                       const unsigned char*) {
    auto* self = static_cast<StanzaBoundaryScanner*>(context);
    if (self->m_depth > 0)
        --self->m_depth;
    if (self->m_depth <= 1)
        self->m_lastBoundary = xmlByteConsumed(self->m_parser) + self->m_offset; // just past the end tag
    if (self->m_depth == 1) {
        self->m_current.end = self->m_lastBoundary;
        self->m_completed.push_back(std::move(self->m_current));
        self->m_current = Stanza();
    }
}

bool StanzaBoundaryScanner::namesReadable(const unsigned char* localName, const unsigned char* prefix,
                                          int namespaceCount, const unsigned char** namespaces, int attributeCount,
                                          const unsigned char** attributes) {
    if (!isAscii(localName) || !isAscii(prefix)) {
        if (!domReadsName(qualified(prefix, localName), false))
            return false;
    }
    for (int i = 0; i < namespaceCount; ++i) {
        const unsigned char* declared = namespaces[2 * i];
        if (!isAscii(declared) && !domReadsName("xmlns:" + text(declared), true))
            return false;
    }
    for (int i = 0; i < attributeCount; ++i) {
        const unsigned char** attribute = attributes + 5 * i;
        if ((!isAscii(attribute[0]) || !isAscii(attribute[1])) &&
            !domReadsName(qualified(attribute[1], attribute[0]), true))
            return false;
    }
    return true;
}

void StanzaBoundaryScanner::characters(void* context, const unsigned char* text, int length) {
    auto* self = static_cast<StanzaBoundaryScanner*>(context);
    if (self->m_depth > 1)
        return; // a stanza's text is the stanza's business
    // Between stanzas a stream carries whitespace (keepalives) and nothing else.
    for (int i = 0; i < length; ++i) {
        if (!isXmlSpace(char(text[i]))) {
            self->m_unreadable = true;
            xmlStopParser(self->m_parser);
            return;
        }
    }
}
