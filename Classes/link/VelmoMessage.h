#pragma once

#include <QString>

#include <libxml/tree.h>

#include "platform/XmlDocument.h"

// The script request envelope: an IQ of type "get" with one "query" child in the namespace
// "velmo:script". Builders only; nothing is instantiated.
class VelmoMessage {
public:
    VelmoMessage() = delete;

    static constexpr const char* templateText = "<iq type=\"get\"><query xmlns=\"velmo:script\" /></iq>";

    // A new empty envelope parsed from the template.
    static XmlDocument iq();

    // The envelope's "query" element (nullptr for a null document).
    static xmlNodePtr query(const XmlDocument& iq);
    // The script the envelope carries: the query's text.
    static QString script(const XmlDocument& iq);
    // The "to" attribute of the envelope; empty when there is none.
    static QString to(const XmlDocument& iq);

protected:
    static void setLanguage(const XmlDocument& iq, const char* language);
    // Replaces the query's content by `text`; the XML layer escapes it when the stanza is written.
    static void setScript(const XmlDocument& iq, const QString& text);
};
