#include "link/StanzaBoundaryScanner.h"

#include <cstring>

#include <libxml/parser.h>

namespace {
const char streamsNamespace[] = "http://etherx.jabber.org/streams";

bool isXmlSpace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

void ignoreError(void*, xmlErrorPtr) {}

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
    m_read = 0;
    m_trailingSpace = 0;
    m_lastBoundary = 0;
    m_current = Stanza();
    m_completed.clear();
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
    return consumed >= 0 && m_read - consumed <= m_trailingSpace;
}

void StanzaBoundaryScanner::startElement(void* context, const unsigned char* localName, const unsigned char*,
                                         const unsigned char* uri, int, const unsigned char**, int attributeCount, int,
                                         const unsigned char** attributes) {
    auto* self = static_cast<StanzaBoundaryScanner*>(context);
    const bool header = std::strcmp(reinterpret_cast<const char*>(localName), "stream") == 0 && uri &&
                        std::strcmp(reinterpret_cast<const char*>(uri), streamsNamespace) == 0;
    const auto text = [](const unsigned char* chars) {
        return chars ? QByteArray(reinterpret_cast<const char*>(chars)) : QByteArray();
    };
    if (header) {
        self->m_depth = 1;
        self->m_sawHeader = true;
        // The parser stands on the header's closing '>' while it reports the header.
        self->m_lastBoundary = xmlByteConsumed(self->m_parser) + 1;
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
            const QByteArray value(reinterpret_cast<const char*>(attribute[3]), int(attribute[4] - attribute[3]));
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
        self->m_lastBoundary = xmlByteConsumed(self->m_parser); // just past the end tag
    if (self->m_depth == 1) {
        self->m_current.end = self->m_lastBoundary;
        self->m_completed.push_back(std::move(self->m_current));
        self->m_current = Stanza();
    }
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
