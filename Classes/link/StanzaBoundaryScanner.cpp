#include "link/StanzaBoundaryScanner.h"

#include <cstring>

#include <libxml/parser.h>

namespace {
const char streamsNamespace[] = "http://etherx.jabber.org/streams";

bool isXmlSpace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

void ignoreError(void*, xmlErrorPtr) {}

xmlSAXHandler elementHandlers(startElementNsSAX2Func start, endElementNsSAX2Func end) {
    xmlSAXHandler handlers;
    std::memset(&handlers, 0, sizeof handlers);
    handlers.initialized = XML_SAX2_MAGIC;
    handlers.startElementNs = start;
    handlers.endElementNs = end;
    handlers.serror = ignoreError; // errors are read from the context, never printed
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
    xmlSAXHandler handlers = elementHandlers(&StanzaBoundaryScanner::startElement, &StanzaBoundaryScanner::endElement);
    m_parser = xmlCreatePushParserCtxt(&handlers, this, nullptr, 0, nullptr);
    // The stream is UTF-8 whatever it declares; no DTD, no network, no entity expansion.
    if (m_parser)
        xmlCtxtUseOptions(m_parser, XML_PARSE_IGNORE_ENC | XML_PARSE_NONET | XML_PARSE_NOWARNING);
    m_depth = 0;
    m_sawHeader = false;
    m_unreadable = m_parser == nullptr;
    m_read = 0;
    m_trailingSpace = 0;
    m_lastBoundary = 0;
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
                                         const unsigned char* uri, int, const unsigned char**, int, int,
                                         const unsigned char**) {
    auto* self = static_cast<StanzaBoundaryScanner*>(context);
    const bool header = std::strcmp(reinterpret_cast<const char*>(localName), "stream") == 0 && uri &&
                        std::strcmp(reinterpret_cast<const char*>(uri), streamsNamespace) == 0;
    if (header) {
        self->m_depth = 1;
        self->m_sawHeader = true;
    } else if (self->m_depth == 0) {
        self->m_unreadable = true; // a stanza outside any stream
        xmlStopParser(self->m_parser);
    } else {
        ++self->m_depth;
    }
}

void StanzaBoundaryScanner::endElement(void* context, const unsigned char*, const unsigned char*,
                                       const unsigned char*) {
    auto* self = static_cast<StanzaBoundaryScanner*>(context);
    if (self->m_depth > 0)
        --self->m_depth;
    if (self->m_depth <= 1)
        self->m_lastBoundary = xmlByteConsumed(self->m_parser); // just past the end tag
}
