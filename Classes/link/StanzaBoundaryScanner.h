#pragma once

#include <vector>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct _xmlParserCtxt;

// Reads the service's side of an XMPP stream, bytes as they arrive, and tells whether
// everything read so far ends between two top-level stanzas. It runs libxml2's push parser
// with element callbacks only (no tree is built) and counts element depth: the stream header
// opens depth 1 and never closes until the stream ends; a stanza is complete when the depth
// is back at 1. A new stream header (the restart after TLS or authentication) starts depth 1
// again. Comments, CDATA, attribute values holding '>' and characters split across reads are
// the parser's business.
class StanzaBoundaryScanner {
public:
    // A whole top-level stanza: where its bytes are (counted from the reset; they start where
    // the stream was last between stanzas, so whitespace or a comment may come first), and what
    // its element says about it.
    struct Stanza {
        qint64 begin = 0;
        qint64 end = 0;
        QByteArray name;             // "iq", "message", ...
        QByteArray namespaceUri;     // the stanza element's namespace ("jabber:client")
        QByteArray from, type, id;   // attributes; empty when absent
        QByteArray payloadNamespace; // namespace of its last child element; empty without children
        QString passedOver;          // why the read gate passes it over unread; empty for one to read
    };

    StanzaBoundaryScanner();
    ~StanzaBoundaryScanner();
    StanzaBoundaryScanner(const StanzaBoundaryScanner&) = delete;
    StanzaBoundaryScanner& operator=(const StanzaBoundaryScanner&) = delete;

    // Reads the next bytes of the stream. Returns true when the bytes read since the last
    // reset() end between stanzas: after a stream header, a whole stanza or the stream's
    // close, followed by nothing but whitespace (keepalives).
    bool read(const char* data, qsizetype size);

    // The bytes are not an XMPP stream this scanner can follow (not well-formed, an element
    // outside a stream header, or text other than whitespace between stanzas); nothing more is
    // read until reset().
    bool unreadable() const { return m_unreadable; }

    // Elements nested deeper than this in a stanza stop the scanner (unreadable() and tooDeep()
    // turn true): no stanza needs a tenth of it, QXmpp's reader recurses once per level, and
    // libxml2 itself stops at 256.
    static constexpr int maximumDepth = 128;
    bool tooDeep() const { return m_tooDeep; }

    // A name in a stanza that QXmpp's reader (Qt's DOM) refuses, though XML allows it (a middle
    // dot, U+00B7, in an element name) stops the scanner the same way (unreadable() and
    // refusedName() turn true). QXmpp's reader would stop on it and never read another stanza.
    bool refusedName() const { return m_refusedName; }

    // Whether a stream header has been read since the reset: a stanza the scanner cannot follow
    // there is one to pass over (StanzaSkipper), not a broken stream.
    bool inStream() const { return m_sawHeader; }

    // After a stanza that was passed over without the scanner: reads on from `position` (in the
    // scanner's count of bytes, where that stanza ended) as between two stanzas of the stream
    // whose header was read last.
    void continueStream(qint64 position);

    // Forgets everything read: the next bytes start a new stream. (Only the last header stays
    // for continueStream().)
    void reset();

    // Bytes read since the reset, and how many of them had been read when the stream was last
    // between stanzas (0 before the first header).
    qint64 bytesRead() const { return m_read; }
    qint64 lastBoundary() const { return m_lastBoundary; }

    // The stanzas completed since the last call, in stream order.
    std::vector<Stanza> takeCompleted();

    // The stanza being read: its head once its start tag has been read.
    const Stanza& current() const { return m_current; }

private:
    static void startElement(void* context, const unsigned char* localName, const unsigned char* prefix,
                             const unsigned char* uri, int namespaceCount, const unsigned char** namespaces,
                             int attributeCount, int defaultedCount, const unsigned char** attributes);
    static void endElement(void* context, const unsigned char* localName, const unsigned char* prefix,
                           const unsigned char* uri);
    static void characters(void* context, const unsigned char* text, int length);
    bool namesReadable(const unsigned char* localName, const unsigned char* prefix, int namespaceCount,
                       const unsigned char** namespaces, int attributeCount, const unsigned char** attributes);
    bool betweenStanzas() const;

    _xmlParserCtxt* m_parser = nullptr;
    int m_depth = 0;          // 0 outside a stream, 1 between stanzas, more inside one
    bool m_sawHeader = false; // a stream header has been read since the reset
    bool m_unreadable = false;
    bool m_tooDeep = false;
    bool m_refusedName = false;
    QByteArray m_header;        // the last stream header's element with its namespaces, for continueStream()
    qint64 m_offset = 0;        // the scanner's count of bytes at the parser's first byte
    qint64 m_read = 0;          // bytes handed to the parser since the reset
    qint64 m_trailingSpace = 0; // how many of them, at the end, are whitespace
    qint64 m_lastBoundary = 0;
    Stanza m_current; // the stanza being read
    std::vector<Stanza> m_completed;
};
